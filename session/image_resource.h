// An image resource's "$ImageData" records, loaded through a temporary item
// and released with everything when the object goes. The item lies above the
// session: its folder registers how the records are loaded and released (with
// every item made); until then a resource has no records.
#pragma once
#include "platform/types.h"

class RAZAviZiredod;
struct cdrecord_info;
struct rtbody_info;

// How the records of a note's rich text item are loaded without an item of
// the caller's: `load` returns a new list (or null) and sets *holder to what
// `release` needs to free it with its temporary item.
struct ImageRecordsHook {
  rtbody_info* (*load)(RAZAviZiredod* session, plat::NOTEHANDLE note, const char* item_name,
                       void** holder);
  void (*release)(RAZAviZiredod* session, rtbody_info* list, void* holder);
};

// The hook stays registered for the life of the process (null takes it away).
void RegisterImageRecordsHook(const ImageRecordsHook* hook);

class ImageResource {
 public:
  // The image resource of that name (design flags "+i"), or of that note ID.
  ImageResource(RAZAviZiredod* session, plat::DBHANDLE db, const char* name);
  ImageResource(RAZAviZiredod* session, plat::DBHANDLE db, plat::NOTEID id);
  ~ImageResource();
  ImageResource(const ImageResource&) = delete;
  ImageResource& operator=(const ImageResource&) = delete;

  // The first image header record (125) of the records, or null.
  cdrecord_info* ImageHeader() const;

 private:
  void Load(plat::DBHANDLE db, plat::NOTEID id);

  RAZAviZiredod* session_;
  plat::NOTEHANDLE note_ = 0;
  const ImageRecordsHook* hook_ = nullptr;
  void* holder_ = nullptr;
  rtbody_info* list_ = nullptr;
};
