// The renderer's part of a rendering run, reached through a hook: the engine
// marks the records of a chunk's targets and calls these to render them; the
// renderer, which lies above the engine, registers them at the library's
// start-up. Without a renderer nothing is rendered: finishing a run and
// rendering a marked range answer kStatusDependencyFailed.
#pragma once
#include "platform/types.h"

struct rtaction_info;

struct RendererHook {
  // Before the walk: the run notes whether it renders a sub-definition.
  void (*prepare_run)(rtaction_info* context, bool sub_definition);
  // Before the walk: the tables of the item's paragraph definitions and
  // named styles.
  void (*take_record_tables)(rtaction_info* context);
  // After the walk of a sub-definition: the finishing call.
  plat::STATUS (*finish_run)(rtaction_info* context);
  // A record of a target: the last one the range holds.
  void (*note_last_record)(rtaction_info* context);
  // The end of a target: renders the range from context->render_start (a
  // design's records in place when `design`); `rendered` tells whether the
  // chunk had a run to render into.
  plat::STATUS (*render_range)(rtaction_info* context, bool design, bool* rendered);
};

// The hook stays registered for the life of the process.
void RegisterRendererHook(const RendererHook* hook);
