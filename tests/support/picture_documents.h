// A document body that shows pictures the ways the exports meet them: a
// stored GIF, and a table cell whose background is an image resource of
// the database.
#pragma once
#include <string>

#include "platform/types.h"
#include "tests/support/cd_stream.h"
#include "tests/support/test_database.h"

namespace testsupport {

// The name of the image resource the body's cell shows.
inline constexpr char kBackgroundResourceName[] = "bg_band";

// A paragraph, the stored picture (StoredPictureGif), a one-cell table whose
// background is kBackgroundResourceName, and a closing paragraph.
CdStream BodyWithPictures();
// The bytes of the body's stored picture.
Bytes StoredPictureGif();
// Whether the text carries the stored picture as base64, its lines folded
// or broken as a message, a calendar entry or a JSON text has them.
bool CarriesStoredPicture(const std::string& text);
// Puts the image resource the body's cell names into the database.
void AddBackgroundResource(plat::DBHANDLE db);
// A calendar document (the form "Appointment", a start time) with the
// subject and BodyWithPictures as its "Body".
plat::NOTEID AddAppointmentWithPictures(TestDatabase& db, const std::string& subject);

}  // namespace testsupport
