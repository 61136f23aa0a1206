// An image resource's "$ImageData" records, loaded through a temporary item
// and released with everything when the object goes.
#pragma once
#include "platform/types.h"

class RAZAviZiredod;
class KavelRTItem;
struct cdrecord_info;
struct rtbody_info;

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
  KavelRTItem* item_ = nullptr;
  rtbody_info* list_ = nullptr;
};
