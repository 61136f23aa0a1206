// The pictures of checked and unchecked list items as the renderer writes
// them inline into list styles, which the import reads back as list types.
#pragma once

inline constexpr char kUncheckedListImage[] =
    "data:image/gif;base64,R0lGODlhBwAHAIABAAAAAP///yH5BAEKAAEALAAAAAAHAAcAAAIMhG+hmhu9IAPuoVMAADs=";
inline constexpr char kCheckedListImage[] =
    "data:image/gif;base64,R0lGODlhBwAHAKUPAAAAAIAAAACAAICAAAAAgIAAgACAgICAgMDAwP8AAAD/AP//AAAA//8A/"
    "wD//////wAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAA"
    "AAAAAAAAAAAAAAAAAAAAAAAP///////////////////////////////////////////////////////////////////////"
    "////////////////////yH5BAEAAD8ALAAAAAAHAAcAAAYSQJRwKPwZjcXhL8lcNo9OojAIADs=";
