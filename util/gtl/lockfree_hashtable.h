#ifndef PELKO_UTIL_GTL_LOCKFREE_HASHTABLE_H_
#define PELKO_UTIL_GTL_LOCKFREE_HASHTABLE_H_

// A map from pointers to pointers for keys that are inserted once and never
// erased, read far more often than written.
//
//   LockFreeHashTable<const Descriptor*, const Message*> prototypes;
//   auto result = prototypes.Insert(descriptor, prototype);
//   if (!result.inserted) ...  // another thread was first: result.value
//   const Message* found = prototypes.Find(descriptor);  // takes no lock
//
// Find may run on any thread while another inserts or grows the table;
// inserts serialise on one mutex. The table grows to twice its buckets
// when an insert finds 0.7 elements per bucket. Memory is freed only with
// the table, whose destruction must not overlap any other use.

#include <cstddef>
#include <cstdint>
#include <type_traits>

#include "util/gtl/lockfree_hashtable_internal.h"

namespace gtl {

template <typename Key, typename Value>
class LockFreeHashTable {
  static_assert(std::is_pointer_v<Key> && std::is_pointer_v<Value>,
                "keys and values are pointers");

 public:
  struct InsertResult {
    const internal::LockFreeBucketArray* bucket_array;
    std::size_t bucket_index;
    Value value;    // the key's value: the one given, or the one present
    bool inserted;  // false when the key was present
  };

  // `bucket_count` must be a power of two.
  explicit LockFreeHashTable(std::size_t bucket_count = 16)
      : table_(bucket_count) {}

  // The key's value; null when absent. Takes no lock.
  Value Find(Key key) const {
    const internal::LockFreeDataNode* node = table_.Find(Word(key));
    return node == nullptr ? nullptr : ValueOf(node);
  }

  // Adds the key with `value` unless it is present (whatever its value,
  // null included).
  InsertResult Insert(Key key, Value value) {
    const internal::LockFreeHashTableBase::InsertResult result =
        table_.Insert(Word(key), Word(value));
    return {result.bucket_array, result.bucket_index, ValueOf(result.node),
            result.inserted};
  }

  std::size_t size() const { return table_.size(); }
  std::size_t bucket_count() const { return table_.bucket_count(); }

 private:
  template <typename Pointer>
  static std::uintptr_t Word(Pointer pointer) {
    return reinterpret_cast<std::uintptr_t>(pointer);
  }
  static Value ValueOf(const internal::LockFreeDataNode* node) {
    return reinterpret_cast<Value>(node->entry.value);
  }

  internal::LockFreeHashTableBase table_;
};

}  // namespace gtl

#endif  // PELKO_UTIL_GTL_LOCKFREE_HASHTABLE_H_
