/*
 * Defines the module's Python-level volume functions and binds them on the module with the module
 * as each function's self. _ListVolumeNames walks Windows' volume enumeration into a list of GUID
 * paths. _VolumeIDFromSerialNumber turns a serial number into an interned 'serial:' string, and
 * FindVolumeID and IsFAT reach it through the module namespace by CallGlobal rather than calling
 * it directly. IsFAT keys the module state's is_fat_cache by that identifier. On a miss it asks
 * GetVolumeInformationByHandle for the file-system name and tests it, lowered, against the state's
 * fat_filesystems set.
 */
#include "windows/volumes/volume_functions.h"

#include "platform/win32/windows.h"
#include "windows/volumes/cfunction.h"
#include "windows/volumes/module_log.h"
#include "windows/volumes/module_state.h"
#include "windows/volumes/raise_windows_error.h"
#include "windows/volumes/ref.h"
#include "windows/volumes/volume_queries.h"
#include "windows/volumes/wide_text.h"

namespace volumes {
namespace {

// Buffer length in WCHARs for each volume GUID path; the same count goes to FindFirstVolumeW,
// FindNextVolumeW and TextFromWideBuffer.
constexpr DWORD kVolumeNameLength = 261;

// Closes the enumeration handle when ListVolumeNames returns by any path, including error and
// repeat exits; copying is deleted so the handle is closed once.
class VolumeSearch {
 public:
  explicit VolumeSearch(HANDLE handle) : handle_(handle) {}
  ~VolumeSearch() { FindVolumeClose(handle_); }
  VolumeSearch(const VolumeSearch&) = delete;
  VolumeSearch& operator=(const VolumeSearch&) = delete;

 private:
  HANDLE handle_;
};

// Windows has been seen to hand a name again instead of ending the
// enumeration; any repeat ends it, so that it cannot grow without end.
PyObject* ListVolumeNames(PyObject* module, PyObject*) {
  WCHAR name[kVolumeNameLength];
  // A failed first call returns before VolumeSearch exists, so INVALID_HANDLE_VALUE never reaches
  // FindVolumeClose.
  HANDLE handle = FindFirstVolumeW(name, kVolumeNameLength);
  if (handle == INVALID_HANDLE_VALUE) return RaiseWindowsError(module);
  VolumeSearch search(handle);
  Ref names(PyList_New(0));
  Ref seen(PySet_New(nullptr));
  if (!names || !seen) return nullptr;
  while (true) {
    Ref text(TextFromWideBuffer(name, kVolumeNameLength));
    if (!text) return nullptr;
    // PySet_Contains gives -1 on error, 1 when the name was already seen, 0 otherwise.
    const int repeated = PySet_Contains(seen.get(), text.get());
    if (repeated < 0) return nullptr;
    // On a repeat the names gathered so far are returned, without the repeat, once the log call
    // succeeds; a failed log turns the result into an error and Ref drops the list.
    if (repeated) {
      return Log(module, "error",
                 "FindNextVolume improperly returned same value %s",
                 {text.get()})
                 ? names.release()
                 : nullptr;
    }
    // Each name goes both into the ordered result and into the set used for repeat detection.
    if (PyList_Append(names.get(), text.get()) < 0 ||
        PySet_Add(seen.get(), text.get()) < 0) {
      return nullptr;
    }
    // ERROR_NO_MORE_FILES is the normal end; GetLastError is read at once, before any other call
    // can change it, and handed to RaiseWindowsError explicitly.
    if (!FindNextVolumeW(handle, name, kVolumeNameLength)) {
      const DWORD error = GetLastError();
      if (error == ERROR_NO_MORE_FILES) return names.release();
      return RaiseWindowsError(module, error);
    }
  }
}

// Formats by str % serial_number, so 1234 gives 'serial:1234'. The exact-str check rejects any
// other type the % operation yields, and interning makes equal identifiers share one object as
// dict keys.
PyObject* VolumeIDFromSerialNumber(PyObject*, PyObject* serial_number) {
  Ref format(PyUnicode_FromString("serial:%s"));
  if (!format) return nullptr;
  PyObject* volume_id = PyNumber_Remainder(format.get(), serial_number);
  if (volume_id == nullptr) return nullptr;
  if (!PyUnicode_CheckExact(volume_id)) {
    PyErr_Format(PyExc_TypeError, "Expected %.16s, got %.200s", "str",
                 Py_TYPE(volume_id)->tp_name);
    Py_DECREF(volume_id);
    return nullptr;
  }
  PyUnicode_InternInPlace(&volume_id);
  return volume_id;
}

// The stat result's st_dev goes through _VolumeIDFromSerialNumber looked up at call time, so a
// replaced module attribute takes effect.
PyObject* FindVolumeID(PyObject* module, PyObject* stat_result) {
  Ref device(PyObject_GetAttrString(stat_result, "st_dev"));
  if (!device) return nullptr;
  return CallGlobal(module, "_VolumeIDFromSerialNumber", {device.get()});
}

// A WindowsError of the handle query is logged and answered False, without
// caching; any other error propagates.
PyObject* AnswerFailedQuery(PyObject* module) {
  // Holds the pending exception while the module's WindowsError is looked up; a non-matching
  // exception is put back by Reraise.
  CaughtException caught;
  Ref windows_error(GetGlobal(module, "WindowsError"));
  if (!windows_error) return nullptr;
  if (!PyErr_GivenExceptionMatches(caught.type(), windows_error.get())) {
    caught.Reraise();
    return nullptr;
  }
  // Nothing is stored in is_fat_cache on this path, so the next call for the same volume queries
  // the handle again.
  if (!Log(module, "exception", "WindowsError", {})) return nullptr;
  Py_RETURN_FALSE;
}

PyObject* IsFAT(PyObject* module, PyObject* args, PyObject* kwargs) {
  static const char* keywords[] = {"serial_number", "handle", nullptr};
  PyObject* serial_number;
  PyObject* handle;
  if (!PyArg_ParseTupleAndKeywords(args, kwargs, "OO:IsFAT",
                                   const_cast<char**>(keywords), &serial_number,
                                   &handle)) {
    return nullptr;
  }
  Ref volume_id(
      CallGlobal(module, "_VolumeIDFromSerialNumber", {serial_number}));
  if (!volume_id) return nullptr;
  ModuleState& state = StateOf(module);
  PyObject* cached =
      PyDict_GetItemWithError(state.is_fat_cache, volume_id.get());
  // An absent key and a stored None both count as a miss; the dict returns a borrowed reference,
  // hence NewRef.
  if (cached != nullptr && cached != Py_None) return NewRef(cached).release();
  // A null lookup with no error set means the key is absent; with an error set the lookup itself
  // failed.
  if (PyErr_Occurred()) return nullptr;

  Ref native_handle(PyObject_GetAttrString(handle, "handle"));
  if (!native_handle) return nullptr;
  Ref info(GetVolumeInformationByHandle(module, native_handle.get()));
  // Only this query's failure goes to AnswerFailedQuery; failures elsewhere in IsFAT propagate.
  if (!info) return AnswerFailedQuery(module);
  // Index 4 is the file-system name as bytes, so lower() yields bytes and only bytes members of
  // fat_filesystems can match.
  PyObject* filesystem = PyTuple_GET_ITEM(info.get(), 4);
  Ref lowered(PyObject_CallMethod(filesystem, "lower", nullptr));
  if (!lowered) return nullptr;
  const int found = PySet_Contains(state.fat_filesystems, lowered.get());
  if (found < 0) return nullptr;
  // PyBool_FromLong gives a new reference; the dict takes its own and this one becomes the return
  // value.
  PyObject* answer = PyBool_FromLong(found);
  if (PyDict_SetItem(state.is_fat_cache, volume_id.get(), answer) < 0) {
    Py_DECREF(answer);
    return nullptr;
  }
  return answer;
}

PyMethodDef kFunctions[] = {
    {"_ListVolumeNames", ListVolumeNames, METH_NOARGS,
     "Returns a list of UNC volume names."},
    {"FindVolumeID", FindVolumeID, METH_O,
     "Get the volume ID from the VolumeInfo service."},
    {"_VolumeIDFromSerialNumber", VolumeIDFromSerialNumber, METH_O, nullptr},
    {"IsFAT", AsCFunction(IsFAT), METH_VARARGS | METH_KEYWORDS,
     "Returns True if the filesystem is of the FAT family."},
    {nullptr, nullptr, 0, nullptr},
};

}  // namespace

// PyModule_AddObject steals the reference only on success, so the failure branch drops it;
// functions bound before a failure stay on the module.
bool AddVolumeFunctions(PyObject* module) {
  Ref module_name(PyModule_GetNameObject(module));
  if (!module_name) return false;
  for (PyMethodDef* def = kFunctions; def->ml_name != nullptr; ++def) {
    PyObject* function = PyCFunction_NewEx(def, module, module_name.get());
    if (function == nullptr ||
        PyModule_AddObject(module, def->ml_name, function) < 0) {
      Py_XDECREF(function);
      return false;
    }
  }
  return true;
}

}  // namespace volumes
