// Records written by the construction builders for the renderer tests: a
// builder runs on a record writer of the harness's item (with the chunk
// "Everything" that the builders expect) and the records it wrote, taken as
// bytes, become the records the harness renders.
#pragma once
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "KavelRTChunk.h"
#include "richtext/engine/engine.h"
#include "richtext/model/rtbackend.h"
#include "tests/support/cd_stream.h"
#include "tests/support/render_harness.h"
#include "richtext/model/action_context.h"

namespace builttest {

using testsupport::Bytes;
using testsupport::CdStream;
using Build = std::function<plat::STATUS(rtaction_info*)>;

// The records one builder call writes; the status it answered in *status.
inline std::vector<Bytes> BuiltRecords(testsupport::RenderHarness& h, const Build& build, plat::STATUS* status) {
  h.SetRecords(CdStream::TextParagraphs({"own"}));
  auto chunk = std::make_unique<KavelRTChunk>(&h.session(), &h.item());
  EXPECT_EQ(chunk->DefineChunk(nullptr, "Everything"), chunk.get());
  auto context = std::make_unique<rtaction_info>();
  context->session = &h.session();
  context->chunk = chunk.get();
  EXPECT_EQ(InitRecordWriter(&context->writer, &h.session(), &h.item()), 0);
  *status = build(context.get());
  std::vector<Bytes> out;
  rtbody_info*& list = h.item().Backend->OutputRecords;
  for (const cdrecord_info* n = list ? list->first_record : nullptr; n; n = n->next)
    out.emplace_back(n->data, n->data + n->record_length);
  ReleaseRecordList(&h.session(), list);
  return out;
}

// A stream of the records given, in order.
inline CdStream StreamOf(const std::vector<std::vector<Bytes>>& parts) {
  CdStream stream;
  for (const std::vector<Bytes>& part : parts)
    for (const Bytes& r : part) stream.Add(r);
  return stream;
}

}  // namespace builttest
