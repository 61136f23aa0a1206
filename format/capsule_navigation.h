// The navigation bar of documents exported one after another on one page: a
// small JPEG (95 x 24 pixels shown) as base64 text, and the file name it is
// written under beside an HTML page.
#pragma once

inline constexpr const char* kCapsuleNavigationImageName = "capsulenavbar.jpg";
inline constexpr const char* kCapsuleNavigationImage =
    "/9j/2wBDAAEBAQEBAQEBAQEBAQEBAQEBAQEBAQEBAQEBAQEBAQEBAQEBAQEBAQEBAQEBAQEBAQEBAQEBAQEBAQEBAQEB"
    "AQH/wAALCAAQADABAREA/8QAHwAAAQUBAQEBAQEAAAAAAAAAAAECAwQFBgcICQoL/8QAFBAAAQAAAAAAAAAAAAAAAAAA"
    "AP/aAAgBAQAAPwD4fAAAAAAAD//Z";
