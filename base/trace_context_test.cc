/*
 * Tests the identity type, the payload counting of contexts, the per-thread current context, the
 * guards and the builder. CountedPayload tracks live payloads in a static counter, so the tests
 * can see when the last holder count deletes a payload. PayloadName reads the name through a
 * context's payload, or gives "(none)". Several tests run in a fresh thread so they start without
 * a current context; the others use the calling thread's current context.
 */
#include "base/trace_context.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <thread>
#include <utility>

#include "absl/time/clock.h"
#include "base/testing/recording_tracer.h"
#include "base/trace_context_builder.h"
#include "base/trace_context_guards.h"
#include "base/trace_info.h"

namespace base {
namespace {

using testing::RecordingTracer;

constexpr std::uint32_t kTracing = TraceInfo::kTracingBit;
constexpr std::uint32_t kLevel = TraceInfo::kLevelBit;

// A payload that counts the live ones.
class CountedPayload : public TracePayload {
 public:
  explicit CountedPayload(std::string name) : name(std::move(name)) { ++live; }
  ~CountedPayload() override { --live; }
  static int live;
  std::string name;
};
// The counter is shared by every test, so exact checks of it assume that earlier tests deleted
// their payloads.
int CountedPayload::live = 0;

std::string PayloadName(const TraceContext& context) {
  const auto* payload = static_cast<const CountedPayload*>(context.payload());
  return payload != nullptr ? payload->name : "(none)";
}

TEST(TraceInfoTest, TextIsAlways112Characters) {
  EXPECT_EQ(TraceInfo().ToString(),
            "[rpc_id: 0x0000000000000000, parent_rpc_id: 0x0000000000000000, "
            "global_id: 0x0000000000000000, mask: 0x00000000]");
  // 11+16+19+16+15+16+10+8+1 = 112: the fixed text plus three 16-digit ids and an 8-digit mask.
  EXPECT_EQ(TraceInfo().ToString().size(), 112u);
  const TraceInfo full(~0ull, 0x1234, 0xABCDEF0123456789ull, 0x80000001);
  EXPECT_EQ(full.ToString(),
            "[rpc_id: 0xffffffffffffffff, parent_rpc_id: 0x0000000000001234, "
            "global_id: 0xabcdef0123456789, mask: 0x80000001]");
  char buffer[20];
  // The return value is the full length, 112, while the 20-byte buffer receives 19 characters and
  // the terminator.
  EXPECT_EQ(full.ToString(buffer, sizeof(buffer)), 112);
  EXPECT_STREQ(buffer, "[rpc_id: 0xffffffff");
}

TEST(TraceInfoTest, ALinkedTracerStandsForTheMaskUntilAnIdChanges) {
  RecordingTracer tracer;
  TraceInfo info(1, 2, 3, 0x10);
  // Linking gives the tracer the ids and the mask 0x10 and takes one reference.
  info.AttachTracer(&tracer);
  EXPECT_EQ(tracer.rpc_id(), 1u);
  EXPECT_EQ(tracer.mask(), 0x10u);
  EXPECT_EQ(tracer.reference_count(), 1);
  // 0x1 | (0x10 & ~0x1) = 0x11, applied to both the own mask and the tracer's.
  info.SetMaskBits(kTracing, kTracing);
  EXPECT_EQ(tracer.mask(), 0x11u);
  tracer.set_mask(0x300);
  // While linked, the effective mask and the text follow the tracer rather than the own mask.
  EXPECT_EQ(info.effective_mask(), 0x300u);
  EXPECT_THAT(info.ToString(), ::testing::EndsWith("mask: 0x00000300]"));
  // Changing an id drops the link, which releases the reference and stores the tracer's 0x300 as
  // the own mask.
  info.set_rpc_id(9);
  EXPECT_EQ(info.tracer(), nullptr);
  EXPECT_EQ(tracer.reference_count(), 0);
  EXPECT_EQ(info.mask(), 0x300u);
}

TEST(TraceInfoTest, TraceLevelSetsTheTracingAndLevelBits) {
  const struct {
    int level;
    std::uint32_t mask;
  } kCases[] = {{2, 0xF0 | kTracing | kLevel},
                {1, 0xF0 | kLevel},
                {0, 0xF0},
                {-1, 0xF0},
                {3, 0xF0 | kLevel}};
  for (const auto& c : kCases) {
    // Each case starts with both bits set over 0xF0. Level 3 gets only the level bit, since only
    // exactly 2 sets the tracing bit, and -1 clears both bits as 0 does.
    TraceInfo info(0, 0, 0, 0xF0 | kTracing | kLevel);
    info.SetTraceLevel(c.level);
    EXPECT_EQ(info.mask(), c.mask) << c.level;
  }
}

TEST(TraceInfoTest, WeightIsPresentOnlyWhenTracingWithAHeavyTracer) {
  RecordingTracer tracer;
  tracer.set_weight(5);
  TraceInfo info(0, 0, 0, 0);
  EXPECT_EQ(info.weight(), std::nullopt);
  info.SetTracer(&tracer);
  // Tracing is read from the effective mask, which is the tracer's here.
  EXPECT_EQ(info.weight(), std::nullopt);  // not tracing
  tracer.set_mask(kTracing);
  EXPECT_EQ(info.weight(), 5u);
  tracer.set_unit_weight();
  // With a unit weight the result is empty again, since a weight of 1 or below gives none.
  EXPECT_EQ(info.weight(), std::nullopt);
}

TEST(TraceInfoTest, CopiesMovesAndSwapsKeepReferencesRight) {
  RecordingTracer a_tracer, b_tracer;
  TraceInfo a(1, 0, 0, 0), b(2, 0, 0, 0);
  a.SetTracer(&a_tracer);
  b.SetTracer(&b_tracer);
  TraceInfo copy(a);
  // The copy adds a reference, so a and copy both link a_tracer.
  EXPECT_EQ(a_tracer.reference_count(), 2);
  copy = b;
  // Assigning b takes a reference on b_tracer and releases copy's reference on a_tracer.
  EXPECT_EQ(a_tracer.reference_count(), 1);
  EXPECT_EQ(b_tracer.reference_count(), 2);
  copy = std::move(a);  // the links are exchanged
  EXPECT_EQ(copy.tracer(), &a_tracer);
  // The counts do not change: a now holds the b_tracer reference that copy had.
  EXPECT_EQ(a.tracer(), &b_tracer);
  // Swap exchanges every field, so copy gets b's id 2 and b_tracer, and b gets a_tracer.
  copy.Swap(&b);
  EXPECT_EQ(copy.rpc_id(), 2u);
  EXPECT_EQ(b.tracer(), &a_tracer);
  const TraceInfo& self = copy;
  // Self-assignment finds the same tracer, so the count stays at 2 (held by a and copy).
  copy = self;
  EXPECT_EQ(b_tracer.reference_count(), 2);
  a.Clear();
  b.Clear();
  copy.Clear();
  // Clear drops each link, so both counts reach zero.
  EXPECT_EQ(a_tracer.reference_count() + b_tracer.reference_count(), 0);
}

TEST(TraceContextTest, EmptyContextsHaveNoIdentityPayloadOrDeadline) {
  const TraceContext& empty = TraceContext::Empty();
  EXPECT_EQ(&empty, &TraceContext::Empty());
  EXPECT_EQ(empty.info().rpc_id(), 0u);
  EXPECT_EQ(empty.payload(), nullptr);
  EXPECT_EQ(empty.deadline(), absl::InfiniteFuture());
}

TEST(TraceContextTest, CopiesShareThePayloadUntilTheLastGoes) {
  {
    TraceContext context(
        TraceInfo(1, 0, 0, 0),
        TraceContext::MakeHolder(std::make_unique<CountedPayload>("p")),
        absl::UnixEpoch());
    TraceContext copy(context);
    TraceContext moved(std::move(copy));
    EXPECT_EQ(copy.payload(), nullptr);
    // Copying adds a count (2); moving the copy into moved leaves copy without a holder and the
    // count unchanged.
    EXPECT_EQ(context.holder()->count.load(), 2);
    TraceContext assigned;
    assigned = moved;
    const TraceContext& self = assigned;
    // Self-assignment returns early, so the count stays at 3: context, moved and assigned.
    assigned = self;
    EXPECT_EQ(context.holder()->count.load(), 3);
    EXPECT_EQ(PayloadName(assigned), "p");
    EXPECT_EQ(assigned.deadline(), absl::UnixEpoch());
    EXPECT_EQ(CountedPayload::live, 1);
  }
  // Leaving the scope destroys all four contexts, and the last release deletes the payload.
  EXPECT_EQ(CountedPayload::live, 0);
}

TEST(TraceContextTest, EachThreadHasItsOwnCurrentContext) {
  std::thread([] {
    EXPECT_EQ(TraceContext::CurrentIfPresent(), nullptr);
    EXPECT_EQ(TraceContext::CurrentTag(), nullptr);
    // The second check shows that CurrentTag created no context.
    EXPECT_EQ(TraceContext::CurrentIfPresent(), nullptr);
    TraceContext* current = TraceContext::Current();
    EXPECT_EQ(TraceContext::Current(), current);
    EXPECT_EQ(current->deadline(), absl::InfiniteFuture());
    static int tag;
    EXPECT_EQ(TraceContext::SetCurrentTag(&tag), current);
    EXPECT_EQ(TraceContext::CurrentTag(), &tag);
  }).join();
}

TEST(TraceContextTest, TheCurrentContextDiesWithItsThread) {
  std::thread([] {
    // The returned old holder is null, so ignoring it loses no count; the thread's context now
    // holds the only count.
    TraceContext::Current()->ExchangeHolder(
        TraceContext::MakeHolder(std::make_unique<CountedPayload>("thread")));
    EXPECT_EQ(CountedPayload::live, 1);
  }).join();
  // Thread exit deleted the context and, with it, the payload.
  EXPECT_EQ(CountedPayload::live, 0);
}

TEST(TraceContextTest, AContextMovesToAnotherThreadUnderAGuard) {
  TraceContext context(
      TraceInfo(7, 6, 5, kTracing),
      TraceContext::MakeHolder(std::make_unique<CountedPayload>("carried")),
      absl::UnixEpoch() + absl::Seconds(10));
  TraceContext inherited = [&] {
    TraceContextGuard guard(context);
    // Inside the guard the carried context is current, so inheriting copies it and adds a count;
    // the guard's destructor then restores the old current context.
    return TraceContext(/*inherit=*/true);
  }();
  EXPECT_EQ(inherited.info().rpc_id(), 7u);
  EXPECT_EQ(PayloadName(inherited), "carried");
  // The lambda owns the inherited context by move, which carries its payload count to the other
  // thread.
  std::thread([moved = std::move(inherited)]() mutable {
    {
      TraceContextGuard guard(std::move(moved));
      EXPECT_EQ(TraceContext::Current()->info().rpc_id(), 7u);
      EXPECT_EQ(PayloadName(*TraceContext::Current()), "carried");
    }
    // Once the guard is gone, the thread's own fresh context is current again.
    EXPECT_EQ(TraceContext::Current()->info().rpc_id(), 0u);
    EXPECT_EQ(TraceContext::Current()->payload(), nullptr);
  }).join();
  EXPECT_EQ(TraceContext::Current()->info().rpc_id(), 0u);
  // Counts: context 1, the first guard's copy +1, inherited +1. The first guard releases its copy
  // and the second guard releases the moved context, which leaves 1.
  EXPECT_EQ(CountedPayload::live, 1);  // `context` still holds it
}

TEST(TraceContextTest, DeadlineGuardsOnlyShortenTheDeadline) {
  TraceContext* current = TraceContext::Current();
  const absl::Time later = absl::Now() + absl::Hours(2);
  const absl::Time sooner = absl::Now() + absl::Hours(1);
  {
    // later replaces the infinite-future deadline. sooner is earlier than later and applies.
    // later+1h is not earlier than sooner, so third is skipped and its destructor restores
    // nothing.
    TraceDeadlineGuard first(later);
    EXPECT_EQ(current->deadline(), later);
    {
      TraceDeadlineGuard second(sooner);
      EXPECT_EQ(current->deadline(), sooner);
      {
        TraceDeadlineGuard third(later + absl::Hours(1));
        EXPECT_EQ(current->deadline(), sooner);
      }
      EXPECT_EQ(current->deadline(), sooner);
    }
    EXPECT_EQ(current->deadline(), later);
  }
  // Each applied guard restored the deadline it replaced, ending at the infinite future.
  EXPECT_EQ(current->deadline(), absl::InfiniteFuture());
}

TEST(TraceContextTest, TagAndAttachmentGuardsRestore) {
  static int first, second;
  {
    TraceTagGuard tag(&first);
    EXPECT_EQ(TraceContext::CurrentTag(), &first);
    void* attachment = &second;
    {
      // The pointer form takes &second and nulls the local variable.
      TraceAttachmentGuard guard(&attachment);
      EXPECT_EQ(attachment, nullptr);
      EXPECT_EQ(*TraceContext::CurrentAttachment(), &second);
      TraceAttachmentGuard inner(static_cast<void*>(&first));
      EXPECT_EQ(*TraceContext::CurrentAttachment(), &first);
    }
    // Both attachment guards put back the attachment that was current before them.
    EXPECT_EQ(*TraceContext::CurrentAttachment(), nullptr);
  }
  EXPECT_EQ(TraceContext::CurrentTag(), nullptr);
}

TEST(TraceContextTest, CurrentIdentityOperations) {
  TraceInfo identity(3, 2, 1, 0);
  // The swap puts id 3 into the current context and hands its previous identity back.
  TraceContext::SwapIdentityWithCurrent(&identity);
  EXPECT_EQ(TraceContext::Current()->info().rpc_id(), 3u);
  EXPECT_EQ(identity.rpc_id(), 0u);
  TraceInfo copy;
  TraceContext::CopyCurrentIdentity(&copy);
  EXPECT_EQ(copy.rpc_id(), 3u);
  TraceInfo cleared;
  // Moving an empty identity in resets the current id to 0.
  TraceContext::MoveIdentityIntoCurrent(&cleared);
  EXPECT_EQ(TraceContext::Current()->info().rpc_id(), 0u);
  TraceContext other(TraceInfo(8, 0, 0, 0), nullptr, absl::UnixEpoch());
  // other has no holder and an epoch deadline; after the swap it holds the current context's old
  // parts.
  TraceContext::SwapWithCurrent(&other);
  EXPECT_EQ(TraceContext::Current()->deadline(), absl::UnixEpoch());
  // Moving back restores the infinite-future deadline that was swapped out above.
  TraceContext::MoveIntoCurrent(&other);
  EXPECT_EQ(TraceContext::Current()->deadline(), absl::InfiniteFuture());
}

class NamedFactory : public TracePayloadFactory {
 public:
  std::unique_ptr<TracePayload> NewPayload() override {
    return std::make_unique<CountedPayload>("built");
  }
};

TEST(TraceContextBuilderTest, ReplacesWhatIsSetAndSharesTheRest) {
  const TraceContext base(
      TraceInfo(1, 0, 0, 0),
      TraceContext::MakeHolder(std::make_unique<CountedPayload>("base")),
      absl::UnixEpoch());
  const TraceContext other(TraceInfo(2, 0, 0, 0), nullptr, absl::UnixEpoch());
  // Without setters, the built context shares the base's holder with an added count and keeps the
  // base's identity and deadline.
  std::unique_ptr<TraceContext> shared = TraceContextBuilder(&base).Build();
  EXPECT_EQ(shared->holder(), base.holder());
  EXPECT_EQ(shared->info().rpc_id(), 1u);

  TraceContextBuilder builder(&base);
  builder.SetPayloadFactory(std::make_unique<NamedFactory>())
      .SetIdentitySource(&other)
      .SetDeadline(absl::UnixEpoch() + absl::Seconds(1));
  TraceContext built;
  // BuildInto move-assigns, so the built temporary takes built's old holder and releases it.
  builder.BuildInto(&built);
  EXPECT_EQ(PayloadName(built), "built");
  EXPECT_EQ(built.info().rpc_id(), 2u);
  EXPECT_EQ(built.deadline(), absl::UnixEpoch() + absl::Seconds(1));
  // The factory is used up: a second build has an empty new payload.
  EXPECT_EQ(builder.Build()->payload(), nullptr);
}

}  // namespace
}  // namespace base
