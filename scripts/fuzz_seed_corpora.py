#!/usr/bin/env python3
"""Writes the small hand-made seed corpora of the fuzz entry points
(fuzz/corpus/<name>/). Run from the repository's top after changing it; the
files it writes are committed. It only writes: the other inputs of a corpus
(regress-* keep the inputs of faults found by fuzzing, campaign-* the inputs
a campaign added, and seeds added by hand) stay as they are."""
import os
import struct

ROOT = os.path.join(os.path.dirname(os.path.abspath(__file__)), '..', 'fuzz', 'corpus')


def word(v):
    return struct.pack('<H', v)


def byte_record(sig, body):
    return bytes([sig, 2 + len(body)]) + body


def word_record(sig, body):
    return word(sig) + word(4 + len(body)) + body


def long_record(sig, body):
    return word(sig) + struct.pack('<I', 6 + len(body)) + body


def padded(record):
    return record + (b'\0' if len(record) % 2 else b'')


def stream(*records):
    return b''.join(padded(r) for r in records)


def text(t, font=(1, 0, 0, 10)):
    return word_record(0xFF85, bytes(font) + t.encode())


def pab(pid=1):
    body = bytearray(66)
    body[0:2] = word(pid)
    body[10:12] = word(1440)
    body[14:16] = word(1440)
    body[58:60] = word(0x0100)
    return word_record(0xFF82, bytes(body))


def ref(pid=1):
    return byte_record(131, word(pid))


PARAGRAPH = byte_record(129, b'')


def three_paragraphs():
    return stream(pab(), ref(), text('one'), PARAGRAPH, ref(), text('two'), PARAGRAPH, ref(), text('three'))


def table():
    begin = byte_record(163, word(0) + word(40) + word(60) + word(0) + word(0) + word(2))
    records = [pab(), ref(), text('before'), PARAGRAPH, begin]
    for row in range(2):
        for column in range(2):
            cell = bytes([row, column]) + word(column * 1440) + word(column * 1440 + 1440) + bytes(10)
            records += [byte_record(164, cell), text('rc%d%d' % (row, column))]
    records += [byte_record(165, bytes(4)), PARAGRAPH, ref(), text('after')]
    return stream(*records)


def hotspot_and_graphic():
    hotspot = word_record(0xFFA9, word(4) + bytes(8) + b'file.txt\0')
    graphic = long_record(153, bytes(22))
    return stream(pab(), ref(), hotspot, text('link'), byte_record(170, b''), graphic,
                  word_record(0xFFCC, b''), text('<b>'), word_record(0xFFCD, b''))


ABC = padded(text('abc'))
PARTIAL_BODIES = {
    'zero-header': ABC + b'\0\0',
    'cut-record': ABC + word(0xFF85) + word(40) + bytes([1, 0, 0, 10]) + b'x',
    'cut-word-header': ABC + bytes([0x85, 0xFF, 20]),
    'cut-long-header': ABC + bytes([0xA3, 0x00, 20, 0]),
}
SHORT_TABLE_BEGIN = stream(pab(), ref(), text('x'), PARAGRAPH) + bytes([0xA3, 0x02]) + \
    stream(byte_record(164, bytes(16)), text('cell'), byte_record(165, bytes(4)), PARAGRAPH, ref(), text('after'))
SHORT_REFERENCE = stream(pab(), text('x'), PARAGRAPH) + bytes([0x83, 0x02]) + stream(text('y'))


def write(name, files, encoding='latin-1'):
    """Writes the files this script makes for a corpus. The other inputs of
    the folder (regress-*, campaign-* and seeds added by hand) stay."""
    folder = os.path.join(ROOT, name)
    os.makedirs(folder, exist_ok=True)
    for file_name, data in files.items():
        if isinstance(data, str):
            data = data.encode(encoding)
        with open(os.path.join(folder, file_name), 'wb') as f:
            f.write(data)


def records_corpus():
    files = {
        'paragraphs': b'\x00' + three_paragraphs(),
        'table': b'\x08' + table(),
        'hotspot-graphic': b'\x10' + hotspot_and_graphic(),
        'split-at-records': b'\x05' + table(),
        'split-anywhere': b'\x02' + three_paragraphs(),
        'empty': b'',
        'regress-short-table-begin': b'\x00' + SHORT_TABLE_BEGIN,
        'regress-short-reference': b'\x00' + SHORT_REFERENCE,
    }
    for key, body in PARTIAL_BODIES.items():
        files['regress-' + key] = b'\x00' + body
    write('records', files)


def edit_corpus():
    files = {}
    for edit in range(5):
        files['paragraphs-%d' % edit] = bytes([edit, 0]) + three_paragraphs()
        files['table-%d' % edit] = bytes([edit, 1]) + table()
    files['hotspot-graphic'] = bytes([0, 2]) + hotspot_and_graphic()
    for key, body in PARTIAL_BODIES.items():
        for edit in (0, 3, 4):
            files['regress-%s-%d' % (key, edit)] = bytes([edit, 0]) + body
    for edit in (0, 2):
        files['regress-short-table-begin-%d' % edit] = bytes([edit, 0]) + SHORT_TABLE_BEGIN
    files['regress-short-reference'] = bytes([4, 0]) + SHORT_REFERENCE
    write('edit', files)


def edit_exported_corpus():
    # The items byte, four calls (method, chunk, argument), then the body.
    # Methods: 0 AppendText, 1 InsertText, 2 AppendPassthruHTML, 3 and 4
    # AppendParagraph and InsertParagraph, 5 and 6 AppendTable and InsertTable,
    # 11 Remove, 13 RemoveHotspots, 15 RemoveSections. Chunks: 0 Everything,
    # 1 Text 1, 2 Text 2, 4 Paragraph 2, 5 Table 1, 7 its first cell, 8 Hotspot 1.
    def calls(*triples):
        return b''.join(bytes(t) for t in triples)
    files = {
        'paragraphs': bytes([0]) + calls((0, 0, 1), (4, 4, 2), (11, 2, 0), (5, 0, 5)) + three_paragraphs(),
        'paragraphs-split': bytes([1]) + calls((1, 1, 0x81), (3, 0, 0x45), (6, 4, 0x10), (11, 0, 0)) +
        three_paragraphs(),
        'table': bytes([1]) + calls((0, 7, 1), (6, 5, 0x21), (11, 5, 0), (3, 7, 3)) + table(),
        'hotspot-graphic': bytes([2]) + calls((13, 0, 0), (2, 8, 4), (15, 0, 0), (11, 8, 0)) +
        hotspot_and_graphic(),
        'damaged-short-table-begin': bytes([0]) + calls((0, 0, 1), (11, 5, 0), (5, 7, 2), (1, 2, 1)) +
        SHORT_TABLE_BEGIN,
        'damaged-cut-record': bytes([0]) + calls((0, 0, 1), (3, 0, 0), (11, 1, 0), (0, 1, 1)) +
        PARTIAL_BODIES['cut-record'],
    }
    write('edit_exported', files)


def action_codes():
    """The codes of the table of actions, by name, from its definition file."""
    import re
    path = os.path.join(os.path.dirname(os.path.abspath(__file__)), '..', 'richtext', 'model', 'actions.def')
    with open(path) as f:
        return {m.group(1): int(m.group(2)) for m in re.finditer(r'^TARNO_ACTION\((\w+), (\d+),', f.read(), re.M)}


def rich_body():
    """Paragraphs, a table, a hotspot with a graphic and pass-through text."""
    return three_paragraphs() + padded(PARAGRAPH) + table()[len(stream(pab(), ref())):] + \
        padded(PARAGRAPH) + hotspot_and_graphic()[len(stream(pab())):]


def actions_corpus():
    # The code word, numbers 1 and 2 (words), 3 and 4 (bytes), the chunk
    # definition byte (0: Everything; 1: Table 1), the three texts, the body.
    texts = {
        'ReplaceText': 'one\nONE', 'ChangeFont': 'Bold 12pt Arial\n', 'ChangeParagraph': 'LeftMargin=2 Justify=Right\n',
        'ChangeTable': 'BorderType=None Width=Fit\n', 'GetTargetProperties': 'Table\nRows',
        'SetTargetProperties': 'Graphic\nHeight=2', 'HighlightText': 'two\n', 'FindTextChunk': 'two\n',
        'MakeLink': 'http://x.example/\n', 'MakeSection': 'Title\n', 'GetHTMLValue': 'b\n', 'SetHTMLValue': 'b\nx',
        'LinkURLSet': 'http://x.example/\n', 'SectionTitleSet': 'Title\n', 'PopupTextSet': 'Pop\n',
        'RowLabel': 'label\n', 'SetCellColor': 'Red\n', 'SetCellBorders': 'Single\nDouble',
        'AppendFieldsWithJSON': '{"Name":"F","Type":"Text"}\n', 'ReplaceTextWithJSON': '{"one":"1"}\n',
        'AppendText': 'more\nBold', 'SetTextValue': 'value\n', 'RenameAttachment': 'b.txt\n',
    }
    files = {}
    body = rich_body()
    for name, code in sorted(action_codes().items(), key=lambda item: item[1]):
        files['%04d-%s' % (code, name)] = word(code) + word(1) + word(0) + b'\0\0' + b'\0' + \
            texts.get(name, 'a\nb').encode() + b'\n\n' + body
    write('actions', files)


def note_item(name, type_word, value, flags=0):
    return name.encode() + b'\n' + bytes([flags]) + word(type_word) + word(len(value)) + value


def text_list(*entries):
    return word(len(entries)) + b''.join(word(len(e)) for e in entries) + b''.join(e.encode() for e in entries)


def font_table(*faces):
    entries = b''.join(bytes([face, 0x22]) + name.encode().ljust(32, b'\0') for face, name in faces)
    return word(0xFF8B) + word(6 + len(entries)) + word(len(faces)) + entries


def file_hotspot_body(name):
    """A paragraph holding a file hotspot that names the attachment."""
    data = name.encode() + b'\0' + name.encode() + b'\0'
    hotspot = word_record(0xFFA9, word(4) + struct.pack('<I', 0) + word(len(data)) + data)
    return stream(pab(), ref(), hotspot, text(name), byte_record(170, b''))


def note_items_corpus():
    # The class word, the switches, then the items (name, flags byte, type
    # word, length word, value). Flags bit 2 is the summary flag.
    body = rich_body()
    time = struct.pack('<II', 0x00A1B2C3, 0x0125F1E2)
    document = note_item('Form', 1280, b'Memo', 4) + note_item('Subject', 1280, b'Hello', 4) + \
        note_item('Tags', 1281, text_list('a', 'bc'), 4) + note_item('Count', 768, struct.pack('<d', 5.5), 4) + \
        note_item('When', 1024, time, 4) + note_item('Range', 769, word(1) + word(1) + struct.pack('<dd', 1, 2), 4) + \
        note_item('Body', 1, body)
    files = {
        'document': word(1) + b'\x04' + document,
        'document-csv': word(1) + b'\x18' + document,
        'fonts': word(1) + b'\x00' + note_item('$Fonts', 1, font_table((5, 'Arial'), (9, 'Verdana'))) +
        note_item('Body', 1, body),
        'form': word(4) + b'\x01' + note_item('$TITLE', 1280, b'Memo|memo') + note_item('$Flags', 1280, b'') +
        note_item('$Fields', 1281, text_list('Subject', 'Body')) +
        note_item('$Info', 1, bytes([134, 0]) + bytes(30)) + note_item('$Body', 1, body),
        'attachment': word(1) + b'\x04' + note_item('Body', 1, file_hotspot_body('a.txt')),
        'regress-short-fonts': word(1) + b'\x00' + note_item('$Fonts', 1, word(0xFF8B) + b'\x06') +
        note_item('Body', 1, body),
    }
    write('note_items', files)


def host_buffers_corpus():
    # The call, the length word, the name byte, the second text, the buffer.
    files = {}
    for call in range(42):
        files['call-%02d' % call] = bytes([call]) + word(5) + bytes([call]) + b'Bold\n' + b'three one'
        files['call-%02d-whole' % call] = bytes([call]) + word(0) + bytes([call * 7 % 256]) + b'\n' + b'two'
    # The chunk's HTML generation read its options past the length given.
    files['regress-options-past-length'] = files.pop('call-21')
    write('host_buffers', files)


def script_rows(file_name, macro):
    """The rows of one of the script interface's tables (json/*.def)."""
    import re
    path = os.path.join(os.path.dirname(os.path.abspath(__file__)), '..', 'json', file_name)
    with open(path) as f:
        return [[cell.strip() for cell in m.group(1).split(',')]
                for m in re.finditer(r'^%s\((.*)\)' % macro, f.read(), re.M)]


def script_argument_types():
    """The argument type codes of every method signature (json/script_tables.cpp)."""
    import re
    path = os.path.join(os.path.dirname(os.path.abspath(__file__)), '..', 'json', 'script_tables.cpp')
    with open(path) as f:
        return {m.group(1): re.findall(r'kType(\w+)', m.group(2))
                for m in re.finditer(r'kChunkTypes(\w+)\[\] = \{([^}]*)\}', f.read())}


SCRIPT_ARGUMENTS = {'Text': '"two"', 'TextOpt': '""', 'Int': '1', 'IntOpt': '0', 'Long': '1', 'LongOpt': '0',
                    'Number': '1.5', 'Any': '"x"', 'AnyOpt': '""', 'LongRef': '0', 'NumberRef': '0',
                    'TextOut': '""', 'IntOut': '0'}


def json_script_method_seeds():
    # A script on the chunk (entry byte 3) for each method the script
    # interface carries out, with arguments of the types its signature
    # names, and one reading and setting each of the chunk's properties.
    files = {}
    types = script_argument_types()
    for name, _, handler, _, signature in script_rows('chunk_methods.def', 'TARNO_CHUNK_METHOD'):
        if handler == 'None' or signature not in types:
            continue
        arguments = [SCRIPT_ARGUMENTS.get(t) for t in types[signature][2:]]
        if None in arguments:
            continue
        files['method-' + name] = '\x03\n{"method":"%s","params":[%s],"id":1}' % (name, ','.join(arguments))
    for row in script_rows('chunk_properties.def', 'TARNO_CHUNK_PROPERTY'):
        name = row[0]
        files['property-' + name] = '\x03\n[{"method":"get%s","id":1},{"method":"set%s","params":["1"],"id":2}]' % (
            name, name)
    write('json_script', files, 'utf-8')


def text_corpus(name, texts):
    write(name, {'seed-%02d' % i: t for i, t in enumerate(texts)})


def main():
    records_corpus()
    edit_corpus()
    edit_exported_corpus()
    actions_corpus()
    note_items_corpus()
    host_buffers_corpus()
    json_script_method_seeds()
    text_corpus('chunkdef', [
        '\x00Everything', '\x00Table 2; Row 1-3,5', '\x01Row 2; Inside Column 3',
        "\x00Inside Section 1; Text 'a b' 2", "\x00Field Name 'Subject' 1", '\x00Text starts "abc" 1',
        '\x00Starts With Table 1; Ends With Graphic *', "\x00Text |x'y\"z| 2-4,7",
        "\x00Table ID 't1' 1; Row *", "\x00Text NotFont 'Arial' 1", '\x00Before Paragraph 1',
    ])
    text_corpus('options', [
        'ImageHandling=\nImageHandling=\'DISK\' Other=Yes',
        'Flag=\nFlag=Yes Flag2=No',
        'Number=\nNumber=12345678901234567890 Short=7',
        'Key=\nKey="quoted value" Key2=|bar| Key3=~tilde~',
        'Yes\nNoKey Key= A=,B=',
        'Key=\n',
    ])
    text_corpus('colour', [
        '\x00RGB(1,2,3)\n' + '\xd2\x08\x01\x00\x0a\x14\x1e\x00',
        '\x02RGBA(255,0,0,0.05)\n',
        '\x04#a1b2c3\n',
        '\x09DarkGreen\n' + '\xd2\x0e\x11\x00\x0a\x14\x1e\x00\x01\x00\x28\x32\x3c\x00',
        '\x10WINDOWTEXT\n',
        '\x00transparent\n',
        '\x00RGBa,,,22222222\n',                                             # regression: alpha cast
        '\x00Red\n' + '\xd2\x09\x11\x00\x0a\x14\x1e\x00\x01',                # regression: short gradient
        '\x00Red\n' + '\xd2\x0d\x11\x00\x0a\x14\x1e\x00\x01\x00\x28\x32\x3c',  # regression: short gradient
    ])
    text_corpus('font', [
        '\x03Bold 12pt Arial Red\nItalic',
        '\x02+Italic -Underline 14pt Times New Roman #ff0000\n',
        '\x01Plain\nBold',
        '\x00HighlightYellow SYSTEMCOLOR sans-serif\n',
        '\x02RGB(1,2,3) 200pt monospace Strikethrough Shadowed\n',
    ])
    text_corpus('paragraph', [
        '\x00LEFTMARGIN=1.5 RIGHTMARGIN=0.25\nJustify=right',
        '\x01Justify=CENTER Above=Single Below=double InterLine=1.5\n',
        '\x00leftmargin=2cm LEFTMARGINFIRST=.5\nInterLine=DOUBLE',
        '\x01LEFTMARGIN=nan\n',
        '\x00HIDE_READ TABLE_FLAGS KEEP_WITH_NEXT\nHIDE_WEB RTL',
        '\x01HIDE_EMBEDDED +HIDE_MOBILE -LAYER_USES_RM SHORTLIST\n',
    ])
    text_corpus('unid', [
        '\x0089ABCDEF0123456789ABCDEF01234567',
        '\x07',
        '\x07*NONE*',
        '\x04{"@unid":"89ABCDEF0123456789ABCDEF01234567"}',
        '\x00NT00001234',
        '\x000000000000001234',
        '\x00N1234',
    ])


if __name__ == '__main__':
    main()
