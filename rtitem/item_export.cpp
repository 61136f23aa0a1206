// Writing the item to a file: the file a "$FileData" item holds, the output
// of an export filter fed with the item as a CD-record file, or that
// CD-record file itself.
#include <cstdio>
#include <cstring>
#include <string>

#include "KavelRTItem.h"
#include "RAZAviZiredod.h"
#include "copy/copy.h"
#include "format/statuses.h"
#include "platform/files.h"
#include "richtext/records/records.h"
#include "session/session.h"

namespace {

constexpr size_t kFilterNameSize = 256;
constexpr char kFileDataItem[] = "$FileData";
constexpr char kCDExtension[] = "cd";

bool HasCDExtension(const char* text) {
  if (!text) return false;
  const char* dot = std::strrchr(text, '.');
  return dot && CompareAsciiNoCase(dot + 1, kCDExtension) == 0;
}

struct ExportFilter {
  char module[kFilterNameSize] = {};
  char entry_point[kFilterNameSize] = {};
};

// The filter the settings name for the format, else for the path's extension.
bool FindExportFilter(RAZAviZiredod* session, const char* path, const char* format, ExportFilter* filter) {
  if (format && *format && FindImportExportFilter(session, format, filter->module, filter->entry_point, 0, 1))
    return true;
  return path && FindImportExportFilter(session, path, filter->module, filter->entry_point, 0, 0);
}

// The writer's failure as the item reports it: its Error word when set.
uint16_t WriteFailure(const KavelRTItem* item, plat::STATUS status) {
  return item->Error ? item->Error : uint16_t(status);
}

// The CD-record file is written beside the path and replaces the file
// there only once it is whole: a failure leaves that file as it was.
[[nodiscard]] plat::STATUS WriteCDFileAt(KavelRTItem* item, const char* path) {
  if (!path || !*path) return kStatusBadInput;
  return plat::WriteThroughPartFile(path, kStatusNoNote,
                                    [item](const char* part) { return WriteItemToCDFile(item, part); });
}

}  // namespace

uint16_t KavelRTItem::Export(const char* file_path, const char* format) {
  return Guarded(this, [&]() -> uint16_t {
    if (file_path && *file_path && FieldName && CompareAsciiNoCase(FieldName, kFileDataItem) == 0)
      return ExportFileDataToFile(Handle, file_path);
    Error = 0;
    // The work file's name whole: cut, it would name another file.
    const std::string work_file = ImportExportFile ? ImportExportFile : "";
    ExportFilter filter;
    if (FindExportFilter(Session, file_path, format, &filter)) {
      if (plat::STATUS status = WriteItemToCDFile(this, work_file.c_str())) return WriteFailure(this, status);
      char filter_work[kFilterFilePathSize] = {};
      return RunExportFilter(Session, file_path, filter.module, filter.entry_point, filter_work, work_file.c_str());
    }
    const bool cd_file = (format && *format && std::strrchr(format, '.')) ? HasCDExtension(format)
                                                                         : HasCDExtension(file_path);
    // No filter converts to this format and it is no CD-record file: nothing
    // can be written, which the caller is told rather than answered success.
    if (!cd_file) {
      Error = kStatusMissingArgument;
      return uint16_t(kStatusBadArgument);
    }
    if (plat::STATUS status = WriteCDFileAt(this, file_path)) return WriteFailure(this, status);
    return 0;
  });
}
