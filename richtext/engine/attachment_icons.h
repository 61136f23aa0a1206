// The drawings that make an attachment's icon: which image resource gives
// the picture, and the arguments of each call of the companion library's
// AnnotateGifToBuffer, read from the action's option text.
#pragma once
#include <cstdint>
#include <string>
#include <string_view>

class RAZAviZiredod;

// One drawing. With `previous_picture` its icon is "CUSTOM," and the base64
// of the drawing before it, else the picture of the plan's resource.
struct IconDrawing {
  bool previous_picture = false;
  std::string caption;
  int kind = 0;
  int point_size = 0;
  std::string extension;  // empty: none
  std::string colour;     // empty: none
  std::string font;       // empty: none
};

struct IconPlan {
  std::string resource;   // the image resource of the picture ("": the library's own icon)
  int count = 0;
  IconDrawing drawings[2];
};

// The extension of a file name: the text after its last ".", empty without one.
std::string FileExtension(const char* name);
// The plan of RefreshAttachmentIcon or RenameAttachment (the action code)
// for the attachment name and icon kind under the options.
IconPlan PlanAttachmentIcon(uint16_t action_code, const char* options, const char* attachment_name,
                            int32_t icon_kind);
// The caption of an attachment renamed to `name` (the platform's set): its
// first 130 characters, in the set the icons are drawn in.
std::string RenamedAttachmentCaption(RAZAviZiredod* session, std::string_view name);
