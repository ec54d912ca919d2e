/*
 * Converts between Python str and native-order UTF-16 buffers through CPython's UTF-16 codecs with
 * "surrogatepass", so lone surrogates survive both ways. The buffer readers stop at the first NUL
 * or at capacity, and each reader builds on the one before it.
 */
#include "windows/volumes/wide_text.h"

#include <algorithm>

#include "windows/volumes/ref.h"

namespace volumes {
namespace {

// -1 makes PyUnicode_DecodeUTF16 read little-endian and 1 big-endian; with either, a leading BOM
// is kept as text rather than stripped.
constexpr int kNativeByteOrder =
    __BYTE_ORDER__ == __ORDER_LITTLE_ENDIAN__ ? -1 : 1;
constexpr const char* kNativeCodec =
    __BYTE_ORDER__ == __ORDER_LITTLE_ENDIAN__ ? "utf-16-le" : "utf-16-be";

// With no NUL in the first `capacity` characters, std::find returns the end, so the length is
// `capacity`.
std::size_t NulTerminatedLength(const WCHAR* buffer, std::size_t capacity) {
  return static_cast<std::size_t>(std::find(buffer, buffer + capacity, u'\0') -
                                  buffer);
}

}  // namespace

PyObject* TextFromWide(const WCHAR* text, std::size_t length) {
  // A local copy, because the decoder writes the byte order it used back through this pointer.
  int byte_order = kNativeByteOrder;
  return PyUnicode_DecodeUTF16(reinterpret_cast<const char*>(text),
                               static_cast<Py_ssize_t>(length * sizeof(WCHAR)),
                               "surrogatepass", &byte_order);
}

PyObject* TextFromWideBuffer(const WCHAR* buffer, std::size_t capacity) {
  return TextFromWide(buffer, NulTerminatedLength(buffer, capacity));
}

PyObject* BytesFromWideBuffer(const WCHAR* buffer, std::size_t capacity) {
  Ref text(TextFromWideBuffer(buffer, capacity));
  return text ? PyUnicode_AsUTF8String(text.get()) : nullptr;
}

bool WideFromText(PyObject* text, std::u16string* wide) {
  if (!PyUnicode_Check(text)) {
    PyErr_Format(PyExc_TypeError, "expected str, got %.200s",
                 Py_TYPE(text)->tp_name);
    return false;
  }
  // An explicit -le or -be codec writes no BOM, unlike plain "utf-16".
  Ref encoded(PyUnicode_AsEncodedString(text, kNativeCodec, "surrogatepass"));
  if (!encoded) return false;
  const char* bytes = PyBytes_AS_STRING(encoded.get());
  wide->resize(static_cast<std::size_t>(PyBytes_GET_SIZE(encoded.get())) /
               sizeof(WCHAR));
  std::copy(bytes, bytes + wide->size() * sizeof(WCHAR),
            reinterpret_cast<char*>(wide->data()));
  return true;
}

}  // namespace volumes
