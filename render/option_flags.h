// The bits of the generation options: the seven option flag words
// OptionFlagsA to OptionFlagsG, the output-format word, the "FormulaTrue="
// and "CSS3=" words, and the handling modes. Every renderer tests the
// options by these names.
#pragma once
#include <cstdint>

namespace genopt {

// Flavour.
enum : uint16_t { FlavourPlain = 0, FlavourHTML = 2, FlavourXHTML = 4 };

// ImageHandling and AttachmentHandling.
enum : uint16_t {
  HandlingIgnore = 0,
  HandlingOther = 1,
  HandlingDisk = 2,
  HandlingResource = 4,  // images
  HandlingName = 4,      // attachments
  HandlingRef = 8,       // attachments
};

// OptionFlagsA.
enum : uint32_t {
  ForceParagraphs = 0x1,
  Fragment = 0x2,
  ImageDbFromContext = 0x4,
  StandardFontTags = 0x8,
  RaiseLinkEventDoc = 0x10,
  RaiseLinkEventURL = 0x20,
  PreserveSpaces = 0x40,
  WAICompliant = 0x200,
  NewlineCRLF = 0x400,
  NewlineNL = 0x800,
  Translation = 0x1000,
  OutputToEvent = 0x2000,
  CSSBorders = 0x4000,
  MakeURLHotspots = 0x8000,
  SparseGeneration = 0x10000,
  SupportGMail = 0x20000,
  SupportRoundtrip = 0x40000,
};

// OptionFlagsB.
enum : uint32_t {
  MoveStylesInline = 0x1,
  EncapsulateTable = 0x2,
  ImageRelativeToPage = 0x4,
  HideFullPercent = 0x8,
  TabbedTablesInCSS = 0x100,
  SectionsInCSS = 0x200,
  NoExtendedSpecialCharacters = 0x400,
  RavelmontMode = 0x800,
  MimeBody = 0x1000,
  RespectHiddenFormulas = 0x2000,
  DoclinksRelative = 0x4000,
  URLEncodeFilenames = 0x8000,
  OpenFormElement = 0x10000,
  DisableDoclinks = 0x20000,
};

// OptionFlagsC.
enum : uint32_t {
  OutputAllToEvent = 0x1,
  AutoQuoteHTMLParams = 0x2,
  FillEmptyTableCells = 0x8,
  SuppressImages = 0x10,
  SuppressAttachments = 0x20,
  SuppressLinks = 0x40,
  PreviewMode = 0x100,
  WebMode = 0x200,
  UseXMLEntities = 0x800,
  SuppressFontFace = 0x1000,
  SuppressFontSize = 0x2000,
  SuppressFontAttr = 0x4000,
  SuppressFontColor = 0x8000,
};

// OptionFlagsD.
enum : uint32_t {
  SparseTable = 0x1,
  AutoTagTable = 0x2,
  AutoTagRow = 0x4,
  AutoTagCell = 0x8,
  UsePTags = 0x100,
  AllowEmptyDivs = 0x200,
  SuppressDivInfo = 0x400,
  AbsoluteIndents = 0x800,
  HybridFontTags = 0x1000,
  SparseTableWidth = 0x2000,
  CheckParaIDs = 0x4000,
  LogImprovements = 0x8000,
  AddFontColor = 0x10000,
};

// OptionFlagsE.
enum : uint32_t {
  CaptionTablesInCSS = 0x1,
  SupportOutlook = 0x2,
  BrixLinksSections = 0x20,
  BrixLinksTabs = 0x40,
  BrixLinksMode = 0x80,
  XPage = 0x100,
  EPubOutput = 0x200,
  RelativePtSize = 0x400,
  RestoreCSSRefs = 0x800,
  RelativePtSizePercent = 0x1000,
  AttachmentLinks = 0x2000,
  ListTypeAttributes = 0x4000,
  HTTPTask = 0x8000,
  OnClickTablesInCSS = 0x10000,
  HideAttachments = 0x20000,
  ImageAttachmentsAtBottom = 0x40000,
};

// OptionFlagsF.
enum : uint32_t {
  SuppressSectionLines = 0x2,
  ImageMD5AsName = 0x4,
  AttachmentMD5AsName = 0x8,
  RenderBegin = 0x10,
  UseFileReference = 0x40,
  UseImageResourceRef = 0x80,
  UseAttachCaption = 0x200,
  AttachCaptionFigure = 0x400,
  PseudoJavaScript = 0x800,
  ExpandAll = 0x1000,
  ReplaceWingdings = 0x2000,
  WrapMailFields = 0x4000,
  TextButtons = 0x8000,
};

// OptionFlagsG.
enum : uint32_t {
  ImageUNIDAsFolder = 0x1,
  ImageUseName = 0x2,
  NoImageOverwrite = 0x4,
  ImageResourceToDisk = 0x8,
  ImageUNIDAsPrefix = 0x100,
  RaiseNamesEventImages = 0x200,
  RaiseNamesEventFiles = 0x400,
  AttachmentUNIDAsFolder = 0x800,
  AttachmentUNIDAsPrefix = 0x1000,
  ImageUNIDFldAsFolder = 0x2000,
  AttachmentUNIDFldAsFolder = 0x4000,
};

// OutputFormat.
enum : uint32_t {
  QuotedPrintable = 0x1,
  JSONOutput = 0x8,
  Base64Output = 0x10,
  CSVOutput = 0x20,
  CSVFieldSizeLimit = 0x40,
  ICSOutput = 0x200,
  ICSNoImages = 0x800,
  FormulaLanguageOutput = 0x1000,
};
// Some encoding applies before a block is flushed.
inline constexpr uint32_t EncodingMask = 0x123F;

// FormulaTrueFlags.
enum : uint32_t {
  FormulaTrueGiven = 1,
  FormulaTrueNew = 2,
  FormulaTrueLoad = 4,
  FormulaTrueCalc = 8,
  FormulaTrueMail = 16,
  FormulaTrueSave = 32,
  FormulaTrueEdit = 48,
  FormulaTrueThis = 128,
  FormulaTrueAll = 191,
};
// The FormulaTrue flags of a "FormulaTrue=" value ("all", "none", or words
// such as "new,save" found without regard to case); 0 for no value.
uint32_t FormulaTrueMask(const char* value);

// CSS3Features.
enum : uint16_t {
  CSS3Rgba = 1,
  CSS3Text = 2,
  CSS3Box = 4,
  CSS3Radius = 8,
  CSS3Gradients = 16,
  CSS3All = 31,
};

}  // namespace genopt
