/*
 * Tests the pointer table and its bucket array: fatal checks on bucket counts, the growth
 * threshold, keeping the first value for a key, null values, lookups through retired arrays, and
 * lock-free readers and racing writers. The keys and values are addresses of elements of two
 * static arrays, and only those addresses matter.
 */
#include "util/gtl/lockfree_hashtable.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <atomic>
#include <cstdlib>
#include <thread>
#include <vector>

namespace gtl {
namespace {

using internal::FindInBucketArray;
using internal::LockFreeBucketArray;

// The death tests expect the check's text right after the file name and line number from kFile.
constexpr int kKeys = 4096;
int keys[kKeys];
int values[kKeys];

using Table = LockFreeHashTable<const int*, int*>;

// Converts a key the way the table does, so the test can call FindInBucketArray directly.
std::uintptr_t Word(const int* key) {
  return reinterpret_cast<std::uintptr_t>(key);
}

TEST(LockFreeHashTableDeathTest, BucketCountsMustBePowersOfTwo) {
  EXPECT_DEATH(LockFreeBucketArray::New(0),
               "lockfree_hashtable_internal:[0-9]+\\] Check failed: "
               "max_size >= 1u \n");
  EXPECT_DEATH(LockFreeBucketArray::New(12),
               "lockfree_hashtable_internal:[0-9]+\\] Check failed: "
               "\\(max_size - 1\\) & max_size == 0u \n");
  EXPECT_DEATH(Table table(12), "\\(max_size - 1\\) & max_size == 0u");
  // Sizes 1, 2 and 1024 are accepted, and a null last head shows that every head was initialized.
  for (const std::size_t size : {1u, 2u, 1024u}) {
    LockFreeBucketArray* array = LockFreeBucketArray::New(size);
    EXPECT_EQ(array->size(), size);
    EXPECT_EQ(array->head(size - 1), nullptr);
    LockFreeBucketArray::Delete(array);
  }
}

// With 8 buckets the threshold is 5.6, so the insert that sees a size of 6 grows the table first;
// the InsertResult then reports the new 16-bucket array.
TEST(LockFreeHashTableTest, GrowsAtSevenTenthsOfItsBuckets) {
  Table table(8);
  for (int i = 0; i < 6; ++i) {
    EXPECT_TRUE(table.Insert(&keys[i], &values[i]).inserted);
  }
  EXPECT_EQ(table.bucket_count(), 8u);  // 5 < 5.6 at the sixth
  const Table::InsertResult seventh = table.Insert(&keys[6], &values[6]);
  EXPECT_TRUE(seventh.inserted);
  EXPECT_EQ(table.bucket_count(), 16u);
  EXPECT_EQ(seventh.bucket_array->size(), 16u);
  EXPECT_EQ(table.size(), 7u);
  for (int i = 0; i < 7; ++i) EXPECT_EQ(table.Find(&keys[i]), &values[i]);
  EXPECT_EQ(table.Find(&keys[7]), nullptr);
}

// The second insert offers a different value but gets the first one back, in the same bucket of
// the same array, and the size stays at 1.
TEST(LockFreeHashTableTest, APresentKeyKeepsItsValue) {
  Table table;
  const Table::InsertResult first = table.Insert(&keys[0], &values[0]);
  const Table::InsertResult again = table.Insert(&keys[0], &values[1]);
  EXPECT_FALSE(again.inserted);
  EXPECT_EQ(again.value, &values[0]);
  EXPECT_EQ(again.bucket_index, first.bucket_index);
  EXPECT_EQ(table.size(), 1u);
  EXPECT_EQ(table.Find(&keys[0]), &values[0]);
}

// A null value still occupies its key: Find cannot tell it from an absent key, but a later Insert
// reports it as present.
TEST(LockFreeHashTableTest, ANullValueStillHoldsItsKey) {
  Table table;
  EXPECT_TRUE(table.Insert(&keys[0], nullptr).inserted);
  EXPECT_EQ(table.Find(&keys[0]), nullptr);
  const Table::InsertResult again = table.Insert(&keys[0], &values[0]);
  EXPECT_FALSE(again.inserted);
  EXPECT_EQ(again.value, nullptr);
  EXPECT_EQ(table.size(), 1u);
}

// An array is recorded each time InsertResult reports a new one. Growth stops at 8192 buckets,
// since 0.7 * 8192 exceeds 4096, giving 8, 16, and so on up to 8192: eleven arrays.
TEST(LockFreeHashTableTest, OldBucketArraysStillFindTheirKeys) {
  Table table(8);
  std::vector<const LockFreeBucketArray*> arrays;
  for (int i = 0; i < kKeys; ++i) {
    const Table::InsertResult result = table.Insert(&keys[i], &values[i]);
    if (arrays.empty() || arrays.back() != result.bucket_array) {
      arrays.push_back(result.bucket_array);
    }
  }
  ASSERT_EQ(arrays.size(), 11u);  // 8 to 8192 buckets
  // For 8 buckets, floor(5.6) + 1 = 6 keys were present before the growth; only those keys are
  // looked up in that array.
  for (std::size_t a = 0; a < arrays.size(); ++a) {
    // The keys present when the array was current; 0.7 of its buckets.
    const std::size_t present =
        a + 1 == arrays.size()
            ? kKeys
            : static_cast<std::size_t>(0.7 *
                                       static_cast<double>(arrays[a]->size())) +
                  1;
    for (std::size_t i = 0; i < present; ++i) {
      const internal::LockFreeDataNode* node =
          FindInBucketArray(*arrays[a], Word(&keys[i]));
      ASSERT_NE(node, nullptr) << a << " " << i;
      EXPECT_EQ(node->entry.value, Word(&values[i]));
    }
  }
}

// Readers check, without a lock, every key the writer has reported
// inserted, while the writer inserts and grows the table.
TEST(LockFreeHashTableTest, ReadersRunBesideAWriter) {
  Table table(8);
  std::atomic<int> inserted{0};
  std::atomic<bool> failed{false};
  std::vector<std::thread> readers;
  for (int r = 0; r < 4; ++r) {
    readers.emplace_back([&] {
      for (int seen = 0; seen < kKeys;) {
        seen = inserted.load(std::memory_order_acquire);
        for (int i = 0; i < seen; ++i) {
          if (table.Find(&keys[i]) != &values[i]) failed = true;
        }
      }
    });
  }
  for (int i = 0; i < kKeys; ++i) {
    table.Insert(&keys[i], &values[i]);
    inserted.store(i + 1, std::memory_order_release);
  }
  for (std::thread& reader : readers) reader.join();
  EXPECT_FALSE(failed);
  EXPECT_EQ(table.size(), static_cast<std::size_t>(kKeys));
}

// Four writers offer the same keys with different values. Exactly one insert per key may succeed,
// so the success count must equal kKeys, and every writer must find the value its InsertResult
// returned; otherwise the process aborts.
TEST(LockFreeHashTableTest, RacingWritersInsertEachKeyOnce) {
  Table table(8);
  std::atomic<int> insertions{0};
  std::vector<std::thread> writers;
  for (int w = 0; w < 4; ++w) {
    writers.emplace_back([&table, &insertions, w] {
      for (int i = 0; i < kKeys; ++i) {
        // Each writer offers its own value: the first one stays.
        const Table::InsertResult result = table.Insert(&keys[i], &values[w]);
        if (result.inserted) ++insertions;
        if (table.Find(&keys[i]) != result.value) std::abort();
      }
    });
  }
  for (std::thread& writer : writers) writer.join();
  EXPECT_EQ(insertions.load(), kKeys);
  EXPECT_EQ(table.size(), static_cast<std::size_t>(kKeys));
}

}  // namespace
}  // namespace gtl
