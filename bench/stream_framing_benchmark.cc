// The message stream's records cut from chunks of several sizes: by the
// record reader alone, and by the stream's delegate, which also parses each
// record and delivers its message. The baseline parses the same records with
// JsonCpp and nothing else.

#include <benchmark/benchmark.h>
#include <json/value.h>

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "absl/strings/str_cat.h"
#include "absl/strings/string_view.h"
#include "client/base/buffer.h"
#include "client/base/chunked_buffer.h"
#include "client/common/metrics_delegate.h"
#include "client/common/parse_json.h"
#include "invalidations/kmq_stream_connect_delegate.h"
#include "invalidations/stream_record_reader.h"

namespace pelko::invalidations::internal {
namespace {

constexpr int kRecordCount = 64;

// Values of data records as the service sends them, about 150 bytes each.
std::vector<std::string> RecordValues() {
  std::vector<std::string> values;
  for (int i = 0; i < kRecordCount; ++i) {
    values.push_back(absl::StrCat(
        R"([[)", i, R"(,[{"message_id":"0:1712345678901234%)", i,
        R"(","from":"/topics/haldo-user-1234567890","category":"haldo",)",
        R"("data":{"version":")", 1000 + i, R"(","kind":"change"}}]]])"));
  }
  return values;
}

// The stream carrying every record of RecordValues, cut into chunks of
// `chunk_size` bytes.
std::vector<std::string> StreamChunks(int64_t chunk_size) {
  std::string stream;
  for (const std::string& value : RecordValues()) {
    absl::StrAppend(&stream, value.size(), "\n", value);
  }
  std::vector<std::string> chunks;
  for (size_t start = 0; start < stream.size();
       start += static_cast<size_t>(chunk_size)) {
    chunks.push_back(stream.substr(start, static_cast<size_t>(chunk_size)));
  }
  return chunks;
}

// What the host hands over: a fresh copy of the chunk's bytes.
ChunkedBuffer Deliver(const std::string& chunk) {
  return ChunkedBuffer(
      Buffer(chunk.data(), static_cast<int64_t>(chunk.size())));
}

void BM_ReaderFramesRecords(benchmark::State& state) {
  const std::vector<std::string> chunks = StreamChunks(state.range(0));
  MetricsDelegate metrics;
  for (auto _ : state) {
    StreamRecordReader reader(&metrics);
    for (const std::string& chunk : chunks) {
      reader.Append(Deliver(chunk));
      while (std::optional<absl::string_view> value = reader.ReadRecord()) {
        benchmark::DoNotOptimize(value->data());
      }
    }
  }
  state.SetItemsProcessed(state.iterations() * kRecordCount);
}
BENCHMARK(BM_ReaderFramesRecords)->Arg(16)->Arg(256)->Arg(4096);

void BM_DelegateDeliversRecords(benchmark::State& state) {
  const std::vector<std::string> chunks = StreamChunks(state.range(0));
  MetricsDelegate metrics;
  const auto transport = std::make_shared<int>();  // stands for the transport
  int64_t delivered = 0;
  for (auto _ : state) {
    // The network delegate is asked only for response codes and IsOnline.
    KmqStreamConnectDelegate delegate(
        transport, /*network_delegate=*/nullptr, &metrics,
        [](haldo::ds::Status) {},
        [&delivered](const std::string&, const std::string&,
                     const Json::Value&) { ++delivered; },
        [] {}, [](haldo::ds::Status) {});
    for (const std::string& chunk : chunks) {
      delegate.OnResponseDataChunkReceived(Deliver(chunk));
    }
  }
  if (delivered != state.iterations() * kRecordCount) {
    state.SkipWithError("records were lost");
  }
  state.SetItemsProcessed(state.iterations() * kRecordCount);
}
BENCHMARK(BM_DelegateDeliversRecords)->Arg(16)->Arg(256)->Arg(4096);

void BM_JsonParseBaseline(benchmark::State& state) {
  const std::vector<std::string> values = RecordValues();
  for (auto _ : state) {
    for (const std::string& value : values) {
      Json::Value root;
      benchmark::DoNotOptimize(ParseJson(value, &root));
    }
  }
  state.SetItemsProcessed(state.iterations() * kRecordCount);
}
BENCHMARK(BM_JsonParseBaseline);

}  // namespace
}  // namespace pelko::invalidations::internal
