/*
 * Wraps three Windows volume queries as Python functions taking the module as self. Both
 * information queries fill one VolumeInformation and convert it by ToTuple to (label str, serial,
 * component length, flags, file-system bytes). The path-name query grows a PyMem buffer until
 * Windows says it is large enough, then splits the NUL-separated result into a list of str.
 * Windows failures become the host's WindowsError through RaiseWindowsError, which reads the
 * thread's last error unless given a code.
 */
#include "windows/volumes/volume_queries.h"

#include <algorithm>
#include <cstdint>
#include <memory>
#include <string>

#include "platform/win32/windows.h"
#include "windows/volumes/module_log.h"
#include "windows/volumes/raise_windows_error.h"
#include "windows/volumes/ref.h"
#include "windows/volumes/wide_text.h"

namespace volumes {
namespace {

// The size of the label and file-system name buffers, in characters.
constexpr DWORD kNameBufferLength = 261;
// One drive-letter root with its NUL and the NUL that ends the list.
constexpr DWORD kInitialPathNamesLength = 5;

// Output storage for both information calls; the numeric fields start at 0, and the two arrays
// hold data only after a successful call.
struct VolumeInformation {
  WCHAR label[kNameBufferLength];
  DWORD serial_number = 0;
  DWORD component_length = 0;
  DWORD flags = 0;
  WCHAR filesystem[kNameBufferLength];
};

// The label becomes str and the file-system name bytes; 'k' formats unsigned long, so each DWORD
// is cast first.
PyObject* ToTuple(const VolumeInformation& info) {
  Ref label(TextFromWideBuffer(info.label, kNameBufferLength));
  if (!label) return nullptr;
  Ref filesystem(BytesFromWideBuffer(info.filesystem, kNameBufferLength));
  if (!filesystem) return nullptr;
  return Py_BuildValue(
      "(OkkkO)", label.get(), static_cast<unsigned long>(info.serial_number),
      static_cast<unsigned long>(info.component_length),
      static_cast<unsigned long>(info.flags), filesystem.get());
}

// Sets a TypeError naming the argument, the expected type and the actual one, and returns null so
// callers can return it directly.
PyObject* ArgumentTypeError(const char* name, const char* expected,
                            PyObject* given) {
  PyErr_Format(PyExc_TypeError,
               "Argument '%.200s' has incorrect type (expected %.200s, got "
               "%.200s)",
               name, expected, Py_TYPE(given)->tp_name);
  return nullptr;
}

struct PyMemFree {
  void operator()(WCHAR* buffer) const { PyMem_Free(buffer); }
};
using PathNamesBuffer = std::unique_ptr<WCHAR[], PyMemFree>;

PathNamesBuffer AllocatePathNames(DWORD length) {
  // The byte size is computed in size_t, so length times sizeof(WCHAR) cannot wrap in DWORD
  // arithmetic.
  const std::size_t size = std::size_t{length} * sizeof(WCHAR);
  PathNamesBuffer buffer(static_cast<WCHAR*>(PyMem_Malloc(size)));
  // On failure the returned buffer is empty and MemoryError is set, so callers only test for null.
  if (!buffer) {
    PyErr_Format(PyExc_MemoryError, "Could not allocate %zu bytes.", size);
  }
  return buffer;
}

// The NUL-separated paths of a filled buffer, empty ones left out.
PyObject* SplitPathNames(const WCHAR* names, std::size_t length) {
  Ref paths(PyList_New(0));
  if (!paths) return nullptr;
  const WCHAR* const end = names + length;
  // Each pass takes the text up to the next NUL or the end. For C, colon, backslash, NUL, NUL
  // (length 5), the first pass yields "C:\" and moves start to 4; the second finds a NUL at its
  // start and adds nothing, giving one path.
  for (const WCHAR* start = names; start < end;) {
    const WCHAR* nul = std::find(start, end, u'\0');
    if (nul != start) {
      Ref path(TextFromWide(start, static_cast<std::size_t>(nul - start)));
      if (!path || PyList_Append(paths.get(), path.get()) < 0) return nullptr;
    }
    start = nul + 1;
  }
  return paths.release();
}

}  // namespace

PyObject* GetVolumeInformationByHandle(PyObject* module, PyObject* handle) {
  // -1 is a valid value, so only -1 with an error set is a failure; OverflowError or TypeError
  // come from PyLong_AsLongLong.
  const long long value = PyLong_AsLongLong(handle);
  if (value == -1 && PyErr_Occurred()) return nullptr;
  VolumeInformation info;
  // The integer goes through intptr_t to become the HANDLE Windows expects.
  if (!GetVolumeInformationByHandleW(
          reinterpret_cast<HANDLE>(static_cast<std::intptr_t>(value)),
          info.label, kNameBufferLength, &info.serial_number,
          &info.component_length, &info.flags, info.filesystem,
          kNameBufferLength)) {
    return RaiseWindowsError(module);
  }
  return ToTuple(info);
}

PyObject* GetVolumeInformation(PyObject* module, PyObject* path) {
  // None gets its own message before the general type check.
  if (path == Py_None) {
    PyErr_SetString(PyExc_TypeError, "Expected str, got None");
    return nullptr;
  }
  if (!PyUnicode_CheckExact(path))
    return ArgumentTypeError("path", "str", path);
  std::u16string root;
  if (!WideFromText(path, &root)) return nullptr;
  // The root must end in a backslash: "C:" becomes "C:\", and an empty string becomes a lone
  // backslash.
  if (root.empty() || root.back() != u'\\') root.push_back(u'\\');
  VolumeInformation info;
  if (!GetVolumeInformationW(root.c_str(), info.label, kNameBufferLength,
                             &info.serial_number, &info.component_length,
                             &info.flags, info.filesystem, kNameBufferLength)) {
    return RaiseWindowsError(module);
  }
  return ToTuple(info);
}

PyObject* GetVolumePathNamesForVolumeName(PyObject* module,
                                          PyObject* guid_path) {
  // None passes this check and becomes the text "None" through PyObject_Str; bytes are decoded
  // strictly with the default encoding.
  if (!PyUnicode_CheckExact(guid_path) && !PyBytes_CheckExact(guid_path) &&
      guid_path != Py_None) {
    return ArgumentTypeError("guid_path", "str or bytes", guid_path);
  }
  Ref text(PyBytes_CheckExact(guid_path)
               ? PyUnicode_FromEncodedObject(guid_path, nullptr, "strict")
               : PyObject_Str(guid_path));
  std::u16string volume_name;
  if (!text || !WideFromText(text.get(), &volume_name)) return nullptr;

  DWORD length = kInitialPathNamesLength;
  PathNamesBuffer names = AllocatePathNames(length);
  if (!names) return nullptr;
  DWORD reported = 0;
  while (true) {
    if (GetVolumePathNamesForVolumeNameW(volume_name.c_str(), names.get(),
                                         length, &reported)) {
      // On success reported is the count of characters written; min caps it at the buffer length
      // before splitting.
      return SplitPathNames(names.get(), std::min(reported, length));
    }
    const DWORD error = GetLastError();
    // Any error other than ERROR_MORE_DATA, or an ERROR_MORE_DATA whose reported need is no larger
    // than the current buffer, is logged and raised; the second case stops the loop from retrying
    // at the same size forever.
    if (error != ERROR_MORE_DATA || reported <= length) {
      Ref size(PyLong_FromUnsignedLong(length * sizeof(WCHAR)));
      if (!size || !Log(module, "error",
                        "Could not write path names into %s-byte buffer.",
                        {size.get()})) {
        return nullptr;
      }
      SetLastError(error);  // logging runs host code
      return RaiseWindowsError(module);
    }
    Ref old_size(PyLong_FromUnsignedLong(length * sizeof(WCHAR)));
    Ref new_size(PyLong_FromUnsignedLong(reported * sizeof(WCHAR)));
    if (!old_size || !new_size ||
        !Log(module, "debug", "%s isn't big enough, allocating %s bytes.",
             {old_size.get(), new_size.get()})) {
      return nullptr;
    }
    // The old buffer is freed before the new one is allocated. Growing from 5 characters to a
    // reported 31 logs 10 bytes and 62 bytes.
    names.reset();
    length = reported;
    names = AllocatePathNames(length);
    if (!names) return nullptr;
  }
}

// The module's method table, ended by the sentinel; every query is METH_O with the module as self.
PyMethodDef kVolumeQueryMethods[] = {
    {"GetVolumeInformationByHandle", GetVolumeInformationByHandle, METH_O,
     "Retrieves volume information as per the win32 call of the same name.\n"
     "\n"
     "Args:\n"
     "  handle: an open handle (an integer) on a file of the volume.\n"
     "\n"
     "Returns:\n"
     "  (volume_label, serial_number, component_length, flags, filesystem):\n"
     "  the label (str), the volume serial number, the maximum length of a\n"
     "  path component, the file-system flags (ints) and the file-system\n"
     "  name (bytes).\n"
     "\n"
     "Raises:\n"
     "  WindowsError: the query failed.\n"
     "  OverflowError, TypeError: handle is not a 64-bit integer.\n"},
    {"GetVolumeInformation", GetVolumeInformation, METH_O,
     "Retrieves volume information as per the win32 call of the same name.\n"
     "\n"
     "Args:\n"
     "  path: the volume's root (str); a final backslash is added when it\n"
     "    lacks one.\n"
     "\n"
     "Returns:\n"
     "  (volume_label, serial_number, component_length, flags, filesystem):\n"
     "  the label (str), the volume serial number, the maximum length of a\n"
     "  path component, the file-system flags (ints) and the file-system\n"
     "  name (bytes).\n"
     "\n"
     "Raises:\n"
     "  WindowsError: the query failed.\n"
     "  TypeError: path is None or not a str.\n"},
    {"_GetVolumePathNamesForVolumeName", GetVolumePathNamesForVolumeName,
     METH_O,
     "Retrieves volume paths as per the win32 call of the same name.\n"
     "\n"
     "Args:\n"
     "  guid_path: the volume's GUID path (str or bytes).\n"
     "\n"
     "Returns:\n"
     "  The list of the volume's mount paths (str), drive letters or\n"
     "  folders, in Windows' order; empty when it has none.\n"
     "\n"
     "Raises:\n"
     "  WindowsError: the query failed.\n"
     "  MemoryError: the path buffer could not be allocated.\n"
     "  TypeError: guid_path is neither str nor bytes.\n"},
    {nullptr, nullptr, 0, nullptr},
};

}  // namespace volumes
