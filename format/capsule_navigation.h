// The navigation bar of documents exported one after another on one page: a
// small JPEG (95 x 24 pixels shown) as base64 text, and the file name it is
// written under beside an HTML page.
#pragma once
#include <cstddef>
#include <cstdint>

// The kinds of handle a document marker of such a page names: a database
// ("[<!--$hDB=...]") or a note ("[<!--$hNote=...]").
enum : uint16_t { kCapsuleDatabase = 1, kCapsuleNote = 2 };

// A handle the running export of such a page lends the renderer: its
// document markers switch only to handles lent or registered.
struct capsule_handle {
  uint16_t kind;
  uint32_t handle;
};

inline constexpr const char* kCapsuleNavigationImageName = "capsulenavbar.jpg";
inline constexpr const char* kCapsuleNavigationImage =
    "/9j/2wBDAAEBAQEBAQEBAQEBAQEBAQEBAQEBAQEBAQEBAQEBAQEBAQEBAQEBAQEBAQEBAQEBAQEBAQEBAQEBAQEBAQEB"
    "AQH/wAALCAAQADABAREA/8QAHwAAAQUBAQEBAQEAAAAAAAAAAAECAwQFBgcICQoL/8QAFBAAAQAAAAAAAAAAAAAAAAAA"
    "AP/aAAgBAQAAPwD4fAAAAAAAD//Z";
