#ifndef PELKO_UTIL_GTL_LOCKFREE_HASHTABLE_INTERNAL_H_
#define PELKO_UTIL_GTL_LOCKFREE_HASHTABLE_INTERNAL_H_

// The untyped core of LockFreeHashTable (lockfree_hashtable.h): keys and
// values are pointer-sized words.
//
// Readers load the current bucket array once and follow chains that are
// never changed after publication: a node's fields are written before a
// release store makes it a bucket head, and growth never relinks a node, it
// puts reference nodes (or a chain's lone last node itself) into the new
// array. So a reader that still holds an old array keeps walking valid
// chains. Nothing is freed before the table is.

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <vector>

#include "absl/base/thread_annotations.h"
#include "absl/hash/hash.h"
#include "absl/synchronization/mutex.h"

namespace gtl::internal {

struct LockFreeEntry {
  std::uintptr_t key;
  std::uintptr_t value;
};

struct LockFreeNode {
  LockFreeNode* next;  // never changed once published
  bool is_data;
  // The chains and reference nodes that point here; writers only.
  std::int32_t reference_count;
};

struct LockFreeDataNode : LockFreeNode {
  LockFreeEntry entry;
};

struct LockFreeReferenceNode : LockFreeNode {
  LockFreeDataNode* data;
};

// A power-of-two count of bucket heads, allocated in one piece with them.
class LockFreeBucketArray {
 public:
  // Fatal unless `max_size` is a power of two.
  static LockFreeBucketArray* New(std::size_t max_size);
  static void Delete(LockFreeBucketArray* array);

  std::size_t size() const { return size_; }
  std::size_t BucketIndex(std::size_t hash) const { return hash & mask_; }
  LockFreeNode* head(std::size_t index) const {
    return heads()[index].load(std::memory_order_acquire);
  }
  // Publishes `node`, whose fields are all written.
  void set_head(std::size_t index, LockFreeNode* node) {
    heads()[index].store(node, std::memory_order_release);
  }

 private:
  explicit LockFreeBucketArray(std::size_t size);
  ~LockFreeBucketArray() = default;

  // The heads follow the array's own fields.
  std::atomic<LockFreeNode*>* heads() const {
    return reinterpret_cast<std::atomic<LockFreeNode*>*>(
        const_cast<LockFreeBucketArray*>(this + 1));
  }

  const std::size_t size_;
  const std::size_t mask_;
};

// The hash of a key, as the bucket index takes it.
inline std::size_t LockFreeHash(std::uintptr_t key) {
  return absl::Hash<const void*>()(reinterpret_cast<const void*>(key));
}

// The node itself, or the one it refers to.
inline LockFreeDataNode* DataOf(LockFreeNode* node) {
  return node->is_data ? static_cast<LockFreeDataNode*>(node)
                       : static_cast<LockFreeReferenceNode*>(node)->data;
}

// The data node of `key` in `array`, whatever its value; null when absent.
// Takes no lock. Inline: it is every lookup.
inline const LockFreeDataNode* FindInBucketArray(
    const LockFreeBucketArray& array, std::uintptr_t key) {
  for (LockFreeNode* node = array.head(array.BucketIndex(LockFreeHash(key)));
       node != nullptr; node = node->next) {
    const LockFreeDataNode* data = DataOf(node);
    if (data->entry.key == key) return data;
  }
  return nullptr;
}

class LockFreeHashTableBase {
 public:
  struct InsertResult {
    const LockFreeBucketArray* bucket_array;  // current after the insert
    std::size_t bucket_index;
    const LockFreeDataNode* node;  // the key's node, new or found
    bool inserted;
  };

  explicit LockFreeHashTableBase(std::size_t bucket_count);
  LockFreeHashTableBase(const LockFreeHashTableBase&) = delete;
  LockFreeHashTableBase& operator=(const LockFreeHashTableBase&) = delete;
  // Must not overlap any other use.
  ~LockFreeHashTableBase();

  // The key's node; null when absent. Takes no lock.
  const LockFreeDataNode* Find(std::uintptr_t key) const {
    return FindInBucketArray(*buckets_.load(std::memory_order_acquire), key);
  }
  // Adds the key unless present; a present key keeps its value.
  InsertResult Insert(std::uintptr_t key, std::uintptr_t value);

  std::size_t size() const { return size_.load(std::memory_order_relaxed); }
  std::size_t bucket_count() const {
    return buckets_.load(std::memory_order_acquire)->size();
  }

 private:
  // Doubles the bucket count; the old array is retired, not freed.
  void Grow() ABSL_EXCLUSIVE_LOCKS_REQUIRED(mu_);

  absl::Mutex mu_;
  std::atomic<std::size_t> size_{0};
  std::atomic<LockFreeBucketArray*> buckets_;
  std::vector<LockFreeBucketArray*> retired_buckets_ ABSL_GUARDED_BY(mu_);
};

}  // namespace gtl::internal

#endif  // PELKO_UTIL_GTL_LOCKFREE_HASHTABLE_INTERNAL_H_
