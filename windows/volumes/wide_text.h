#ifndef PELKO_WINDOWS_VOLUMES_WIDE_TEXT_H_
#define PELKO_WINDOWS_VOLUMES_WIDE_TEXT_H_

// Conversions between Python text and the UTF-16 of the Windows calls. Lone
// surrogates pass through, as they do between Windows and its names.

#include <Python.h>

#include <cstddef>
#include <string>

#include "platform/win32/windef.h"

namespace volumes {

// The first `length` characters of `text` as str.
PyObject* TextFromWide(const WCHAR* text, std::size_t length);

// `buffer`'s text up to its first NUL, within `capacity` characters, as str.
PyObject* TextFromWideBuffer(const WCHAR* buffer, std::size_t capacity);

// `buffer`'s text up to its first NUL as strict UTF-8 bytes, where Windows
// hands the ANSI code page.
PyObject* BytesFromWideBuffer(const WCHAR* buffer, std::size_t capacity);

// `text`, which must be a str, as UTF-16. False with TypeError otherwise.
bool WideFromText(PyObject* text, std::u16string* wide);

}  // namespace volumes

#endif  // PELKO_WINDOWS_VOLUMES_WIDE_TEXT_H_
