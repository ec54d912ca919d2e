/*
 * Implements the untyped lock-free table's bucket arrays, insertion, growth and teardown. Insert
 * first looks the key up without the lock, then takes the mutex, looks again, grows the table if
 * it is loaded, and pushes a fully written node onto the front of a chain. Grow builds a doubled
 * array whose chains reach the existing data nodes, mostly through reference nodes, and keeps the
 * old array on a retired list. Each data node counts the chains that point to it, so the
 * destructor can release every array and free each node once.
 */
#include "util/gtl/lockfree_hashtable_internal.h"

#include <limits>
#include <new>

#include "base/logging.h"

namespace gtl::internal {
namespace {

// Passed to the checks, so a failure message names this file, which the death tests match.
constexpr char kFile[] = "./util/gtl/lockfree_hashtable_internal";
// Grows at this many elements per bucket.
constexpr float kMaxLoadFactor = 0.7f;

// Drops one of the node's references; the last one frees it.
void Release(LockFreeNode* node) {
  // A data node shared by several arrays' chains is freed only when its last reference goes.
  if (node->reference_count >= 2) {
    --node->reference_count;
    return;
  }
  // Each node is deleted through the type it was created with; dropping a reference node also
  // drops its data node's reference.
  if (node->is_data) {
    delete static_cast<LockFreeDataNode*>(node);
  } else {
    auto* reference = static_cast<LockFreeReferenceNode*>(node);
    Release(reference->data);
    delete reference;
  }
}

// Releases every chain of `array`, then the array.
void ReleaseBucketArray(LockFreeBucketArray* array) {
  for (std::size_t i = 0; i < array->size(); ++i) {
    for (LockFreeNode* node = array->head(i); node != nullptr;) {
      // The next pointer is read first because Release may free the node.
      LockFreeNode* const next = node->next;
      Release(node);
      node = next;
    }
  }
  LockFreeBucketArray::Delete(array);
}

}  // namespace

// The mask works as a modulo because the size is a power of two: with 8 buckets the mask is 7, so
// hash 13 goes to bucket 5. The heads are built in place in the trailing storage.
LockFreeBucketArray::LockFreeBucketArray(std::size_t size)
    : size_(size), mask_(size - 1) {
  for (std::size_t i = 0; i < size; ++i) {
    new (&heads()[i]) std::atomic<LockFreeNode*>(nullptr);
  }
}

LockFreeBucketArray* LockFreeBucketArray::New(std::size_t max_size) {
  // For 12, (12 - 1) & 12 = 8, so the check fails; for 8, 7 & 8 = 0.
  BASE_CHECK(kFile, max_size >= 1u);
  BASE_CHECK_AS(kFile, ((max_size - 1) & max_size) == 0u,
                "(max_size - 1) & max_size == 0u");
  // Keeps the header plus the heads within size_t bytes before they are allocated.
  BASE_CHECK(kFile, max_size <= (std::numeric_limits<std::size_t>::max() -
                                 sizeof(LockFreeBucketArray)) /
                                    sizeof(std::atomic<LockFreeNode*>));
  // One allocation holds the header and all its heads, which heads() finds just past the header.
  void* memory = ::operator new(sizeof(LockFreeBucketArray) +
                                max_size * sizeof(std::atomic<LockFreeNode*>));
  return new (memory) LockFreeBucketArray(max_size);
}

// Matches New: the destructor is called explicitly, then the raw memory is returned.
void LockFreeBucketArray::Delete(LockFreeBucketArray* array) {
  array->~LockFreeBucketArray();
  ::operator delete(array);
}

LockFreeHashTableBase::LockFreeHashTableBase(std::size_t bucket_count)
    : buckets_(LockFreeBucketArray::New(bucket_count)) {}

// Retired arrays share data nodes with the current one; the reference counts let them be released
// in any order.
LockFreeHashTableBase::~LockFreeHashTableBase() {
  ReleaseBucketArray(buckets_.load(std::memory_order_relaxed));
  // retired_buckets_ is guarded by mu_, so it is read under the lock.
  absl::MutexLock lock(&mu_);
  for (LockFreeBucketArray* array : retired_buckets_) {
    ReleaseBucketArray(array);
  }
}

LockFreeHashTableBase::InsertResult LockFreeHashTableBase::Insert(
    std::uintptr_t key, std::uintptr_t value) {
  // The hash is computed once; each array derives its own index from it with its own mask.
  const std::size_t hash = LockFreeHash(key);
  {
    // Fast path: a present key is returned without taking the lock.
    const LockFreeBucketArray* array = buckets_.load(std::memory_order_acquire);
    if (const LockFreeDataNode* found = FindInBucketArray(*array, key)) {
      return {array, array->BucketIndex(hash), found, false};
    }
  }
  // The key is looked up again under the lock, because another writer may have added it after the
  // unlocked check; without this second check it could be inserted twice.
  absl::MutexLock lock(&mu_);
  // Only writers holding mu_ store to buckets_, so a relaxed load sees the latest array.
  LockFreeBucketArray* array = buckets_.load(std::memory_order_relaxed);
  if (const LockFreeDataNode* found = FindInBucketArray(*array, key)) {
    return {array, array->BucketIndex(hash), found, false};
  }
  // The size before this insert is compared with 0.7 of the bucket count. With 8 buckets the bound
  // is 5.6: inserts that see sizes 0 to 5 go ahead, and the seventh insert, which sees 6, grows
  // the table to 16 buckets first.
  if (static_cast<float>(size()) >=
      kMaxLoadFactor * static_cast<float>(array->size())) {
    Grow();
    array = buckets_.load(std::memory_order_relaxed);
  }
  const std::size_t index = array->BucketIndex(hash);
  // The node is fully written, with next set to the current head, before set_head's release store
  // publishes it, so readers never see a half-built node and existing chains are left unchanged.
  auto* node = new LockFreeDataNode;
  node->next = array->head(index);
  node->is_data = true;
  node->reference_count = 1;
  node->entry = {key, value};
  array->set_head(index, node);
  size_.fetch_add(1, std::memory_order_relaxed);
  return {array, index, node, true};
}

// A data node's next is fixed once published, so the new array cannot relink it. A data node goes
// in directly only when its new bucket is empty and it was the last node of its old chain, since
// its null next already fits a one-node chain; otherwise a reference node carries the link. Each
// placement adds one reference.
void LockFreeHashTableBase::Grow() {
  LockFreeBucketArray* const old_array =
      buckets_.load(std::memory_order_relaxed);
  BASE_CHECK(kFile,
             old_array->size() <= std::numeric_limits<std::size_t>::max() / 2);
  LockFreeBucketArray* const new_array =
      LockFreeBucketArray::New(old_array->size() * 2);
  for (std::size_t i = 0; i < old_array->size(); ++i) {
    for (LockFreeNode* node = old_array->head(i); node != nullptr;
         node = node->next) {
      // Old chains may hold reference nodes left by an earlier growth.
      LockFreeDataNode* const data = DataOf(node);
      const std::size_t index =
          new_array->BucketIndex(LockFreeHash(data->entry.key));
      LockFreeNode* const head = new_array->head(index);
      ++data->reference_count;
      if (head == nullptr && data->next == nullptr) {
        new_array->set_head(index, data);
      } else {
        auto* reference = new LockFreeReferenceNode;
        reference->next = head;
        reference->is_data = false;
        reference->reference_count = 1;
        reference->data = data;
        new_array->set_head(index, reference);
      }
    }
  }
  // The old array is kept rather than freed, because readers that loaded it may still be walking
  // it. The release store publishes the new array only once it is complete.
  retired_buckets_.push_back(old_array);
  buckets_.store(new_array, std::memory_order_release);
}

}  // namespace gtl::internal
