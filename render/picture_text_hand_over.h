// The base64 text of a picture handed over to a running rendering while it
// is being encoded, so the text never has to be held whole.
#pragma once

struct base64_hand_over;
struct render_info;

// Past half a block the text collected so far goes to the end of the
// rendering's main output and the flush steps run; the rendering keeps the
// first failure. No hand-over without a context or with a BlockSize of 0.
base64_hand_over RenderingHandOver(render_info* context);
