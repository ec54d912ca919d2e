/*
 * Rebuilds a VolumeInfo instance's table of volume entries while holding its lock.
 * PopulateVolumeTable enters the instance's _lock and runs Refresh. Refresh lists volume GUID
 * paths through the module's _ListVolumeNames, builds one volume_entry.VolumeEntry per mounted
 * volume with AddVolume, and then puts new _volume_ids and _volume_entries dicts on the instance.
 * The _volume_ids dict acts as a token: a caller passes the one it read, and Refresh skips the
 * work when another refresh has already replaced it. A completed rebuild also clears the module's
 * IsFAT cache.
 */
#include "windows/volumes/volume_table.h"

#include <algorithm>
#include <string>
#include <vector>

#include "platform/win32/windows.h"
#include "windows/volumes/module_log.h"
#include "windows/volumes/module_state.h"
#include "windows/volumes/ref.h"
#include "windows/volumes/volume_queries.h"
#include "windows/volumes/wide_text.h"

namespace volumes {
namespace {

// Shortest first; paths of equal length keep Windows' order.
void SortByLength(PyObject* paths) {
  // Borrowed pointers are copied out of the list and written back to the same slots, each exactly
  // once, so no reference count changes.
  std::vector<PyObject*> items(PyList_GET_SIZE(paths));
  for (std::size_t i = 0; i < items.size(); ++i) {
    items[i] = PyList_GET_ITEM(paths, static_cast<Py_ssize_t>(i));
  }
  std::stable_sort(items.begin(), items.end(), [](PyObject* a, PyObject* b) {
    return PyUnicode_GET_LENGTH(a) < PyUnicode_GET_LENGTH(b);
  });
  for (std::size_t i = 0; i < items.size(); ++i) {
    PyList_SET_ITEM(paths, static_cast<Py_ssize_t>(i), items[i]);
  }
}

PyObject* CallGlobalMethod(PyObject* module, const char* global,
                           const char* method) {
  // Calls global.method() with no arguments; null when the global is missing or the call fails.
  Ref object(GetGlobal(module, global));
  return object ? PyObject_CallMethod(object.get(), method, nullptr) : nullptr;
}

// The DeviceType member of a Windows drive type; UNKNOWN for a code that
// DRIVE_TYPE_MAP lacks.
PyObject* DeviceTypeOf(PyObject* module, UINT drive_type) {
  Ref code(PyLong_FromUnsignedLong(drive_type));
  Ref drive_type_map(GetGlobal(module, "DRIVE_TYPE_MAP"));
  Ref volume_entry(GetGlobal(module, "volume_entry"));
  // All three lookups run before one shared check; Ref releases whichever ones succeeded.
  if (!code || !drive_type_map || !volume_entry) return nullptr;
  Ref device_types(PyObject_GetAttrString(volume_entry.get(), "DeviceType"));
  if (!device_types) return nullptr;
  Ref unknown(PyObject_GetAttrString(device_types.get(), "UNKNOWN"));
  if (!unknown) return nullptr;
  // DRIVE_TYPE_MAP.get(code, DeviceType.UNKNOWN): the code is passed as a Python int, so only int
  // keys can match.
  return PyObject_CallMethod(drive_type_map.get(), "get", "OO", code.get(),
                             unknown.get());
}

// The GUID between the braces of a volume GUID path as ASCII bytes; None
// when the path does not have that form.
PyObject* VolumeGuid(PyObject* module, PyObject* guid_path) {
  Ref matcher(GetGlobal(module, "VOLUME_NAME_GUID_MATCHER"));
  if (!matcher) return nullptr;
  Ref match(PyObject_CallMethod(matcher.get(), "match", "O", guid_path));
  // A None match is passed back as a new reference to None, so the caller stores None for uuid
  // instead of failing.
  if (!match || match.get() == Py_None) return match.release();
  // group(1) is the first capture; encode('ascii') raises on non-ASCII text.
  Ref guid(PyObject_CallMethod(match.get(), "group", "i", 1));
  return guid ? PyObject_CallMethod(guid.get(), "encode", "s", "ascii")
              : nullptr;
}

// The volume's capacity in bytes; 0, logged, when Windows does not say.
PyObject* CapacityOf(PyObject* module, const std::u16string& volume_name,
                     PyObject* mountpoint) {
  ULARGE_INTEGER total;
  total.QuadPart = 0;
  // The GUID path is queried, not the mount point, which appears only in the log message; total is
  // zeroed again after a failure so the result is 0 whatever the call left.
  if (!GetDiskFreeSpaceExW(volume_name.c_str(), nullptr, &total, nullptr)) {
    if (!Log(module, "debug", "Could not determine volume capacity for %r",
             {mountpoint})) {
      return nullptr;
    }
    total.QuadPart = 0;
  }
  return PyLong_FromUnsignedLongLong(total.QuadPart);
}

// Adds the entry of one volume to `table`. True also when the volume is left
// out; false, with the error set, when the refresh must stop.
bool AddVolume(PyObject* module, PyObject* table, PyObject* guid_path) {
  Ref paths(GetVolumePathNamesForVolumeName(module, guid_path));
  if (!paths) {
    // Only Exception subclasses are logged and the volume skipped; any other exception, or a
    // failed log, returns false with the error set and stops the refresh.
    return PyErr_ExceptionMatches(PyExc_Exception) &&
           LogException(module, "Could not determine mount point for %s",
                        {guid_path});
  }
  // A volume with no mount paths gets no entry.
  if (PyList_GET_SIZE(paths.get()) == 0) {
    return Log(module, "debug", "Volume %s has no mount point. Skipping.",
               {guid_path});
  }
  if (PyList_GET_SIZE(paths.get()) > 1) {
    SortByLength(paths.get());
    if (!Log(module, "debug", "Got multiple mounts for %s: %s",
             {guid_path, paths.get()})) {
      return false;
    }
  }
  // After sorting, the first path is the shortest; it becomes the mountpoint and the source of the
  // volume information.
  PyObject* mountpoint = PyList_GET_ITEM(paths.get(), 0);
  Ref info(GetVolumeInformation(module, mountpoint));
  if (!info) {
    return PyErr_ExceptionMatches(PyExc_Exception) &&
           LogException(module, "Unable to fetch volume info for %r, skipping.",
                        {mountpoint});
  }
  // Borrowed from info, which stays alive until the entry is built.
  PyObject* label = PyTuple_GET_ITEM(info.get(), 0);
  PyObject* serial_number = PyTuple_GET_ITEM(info.get(), 1);
  PyObject* filesystem = PyTuple_GET_ITEM(info.get(), 4);

  std::u16string volume_name;
  if (!WideFromText(guid_path, &volume_name)) return false;
  // GetDriveTypeW and GetDiskFreeSpaceExW both receive the GUID path.
  Ref device_type(DeviceTypeOf(module, GetDriveTypeW(volume_name.c_str())));
  if (!device_type) return false;
  Ref size(CapacityOf(module, volume_name, mountpoint));
  if (!size) return false;
  Ref uuid(VolumeGuid(module, guid_path));
  if (!uuid) return false;

  // Built from the serial number reported for the mountpoint, the same derivation IsFAT and
  // GetVolumeEntryForDeviceNumber use, so their identifiers match these keys.
  Ref volume_id(
      CallGlobal(module, "_VolumeIDFromSerialNumber", {serial_number}));
  if (!volume_id) return false;
  Ref lowered_filesystem(PyObject_CallMethod(filesystem, "lower", nullptr));
  if (!lowered_filesystem) return false;
  // 'model' is always None, and the file-system name is stored lowered and as bytes.
  Ref fields(Py_BuildValue(
      "{s:O,s:O,s:O,s:O,s:O,s:O,s:O,s:O,s:O,s:O}", "volume", volume_id.get(),
      "mountpoint", mountpoint, "device_file", guid_path, "device_number",
      serial_number, "uuid", uuid.get(), "model", Py_None, "device_type",
      device_type.get(), "label", label, "filesystem", lowered_filesystem.get(),
      "size", size.get()));
  Ref volume_entry(GetGlobal(module, "volume_entry"));
  if (!fields || !volume_entry) return false;
  Ref record_class(PyObject_GetAttrString(volume_entry.get(), "VolumeEntry"));
  if (!record_class) return false;
  Ref empty(PyTuple_New(0));
  if (!empty) return false;
  // VolumeEntry receives keyword arguments only.
  Ref entry(PyObject_Call(record_class.get(), empty.get(), fields.get()));
  if (!entry) return false;
  // Keyed by what the record holds, not by what it was given.
  Ref key(PyObject_GetAttrString(entry.get(), "volume"));
  // A later volume whose record gives the same key replaces the earlier entry.
  return key && PyDict_SetItem(table, key.get(), entry.get()) == 0;
}

// The refresh proper, run with the lock held.
PyObject* Refresh(PyObject* module, PyObject* self,
                  PyObject* current_volume_ids) {
  // The current attribute is compared by identity with the caller's token, so an equal but
  // different dict still counts as a change.
  Ref volume_ids(PyObject_GetAttrString(self, "_volume_ids"));
  if (!volume_ids) return nullptr;
  // Another caller refreshed since this one read the token.
  if (volume_ids.get() != current_volume_ids) return volume_ids.release();

  if (!Log(module, "info", "Refreshing volume information table.", {})) {
    return nullptr;
  }
  Ref start(CallGlobalMethod(module, "utils", "GetMonotonicTime"));
  if (!start) return nullptr;
  // new_volume_ids stays empty; only its fresh identity matters to later token checks.
  Ref new_volume_ids(PyDict_New());
  Ref table(PyDict_New());
  if (!new_volume_ids || !table) return nullptr;
  Ref volume_names(CallGlobal(module, "_ListVolumeNames", {}));
  if (!volume_names) return nullptr;
  Ref names(PyObject_GetIter(volume_names.get()));
  if (!names) return nullptr;
  // PyIter_Next returns null both at the end and on error; the PyErr_Occurred check afterwards
  // tells them apart. An AddVolume failure returns before the instance is touched.
  while (Ref guid_path{PyIter_Next(names.get())}) {
    if (!AddVolume(module, table.get(), guid_path.get())) return nullptr;
  }
  if (PyErr_Occurred()) return nullptr;

  // Until here the instance keeps its previous table and token; the new pair is set only after
  // every volume was handled.
  if (PyObject_SetAttrString(self, "_volume_ids", new_volume_ids.get()) < 0 ||
      PyObject_SetAttrString(self, "_volume_entries", table.get()) < 0 ||
      !Log(module, "info", "Got new volume entries: %r", {table.get()})) {
    return nullptr;
  }
  Ref end(CallGlobalMethod(module, "utils", "GetMonotonicTime"));
  if (!end) return nullptr;
  Ref elapsed(PyNumber_Subtract(end.get(), start.get()));
  if (!elapsed ||
      !Log(module, "info", "Volume information refresh complete in %gs.",
           {elapsed.get()})) {
    return nullptr;
  }
  // The IsFAT cache is cleared only after a completed rebuild; a skipped refresh leaves it as it
  // was.
  PyDict_Clear(StateOf(module).is_fat_cache);
  return new_volume_ids.release();
}

}  // namespace

PyObject* PopulateVolumeTable(PyObject* module, PyObject* args,
                              PyObject* kwargs) {
  static const char* keywords[] = {"self", "current_volume_ids", nullptr};
  PyObject* self;
  PyObject* current_volume_ids;
  if (!PyArg_ParseTupleAndKeywords(args, kwargs, "OO:_PopulateVolumeTable",
                                   const_cast<char**>(keywords), &self,
                                   &current_volume_ids)) {
    return nullptr;
  }
  Ref lock(PyObject_GetAttrString(self, "_lock"));
  if (!lock) return nullptr;
  // __exit__ and __enter__ are both fetched before entering, as a with statement does, so a lock
  // without __exit__ fails before it is acquired.
  Ref exit(PyObject_GetAttrString(lock.get(), "__exit__"));
  if (!exit) return nullptr;
  Ref enter(PyObject_GetAttrString(lock.get(), "__enter__"));
  if (!enter) return nullptr;
  Ref entered(PyObject_CallNoArgs(enter.get()));
  if (!entered) return nullptr;

  // Holds either the new token or, when another refresh already ran, the instance's current one.
  Ref volume_ids(Refresh(module, self, current_volume_ids));
  if (volume_ids) {
    // On success __exit__ gets three Nones; if it raises, that error replaces the result.
    Ref exited(PyObject_CallFunctionObjArgs(exit.get(), Py_None, Py_None,
                                            Py_None, nullptr));
    return exited ? volume_ids.release() : nullptr;
  }
  // As a with statement: a true __exit__ drops the exception.
  CaughtException caught;
  Ref exited(PyObject_CallFunctionObjArgs(
      exit.get(), caught.type(), caught.value(), caught.traceback(), nullptr));
  if (!exited) return nullptr;
  const int suppress = PyObject_IsTrue(exited.get());
  if (suppress < 0) return nullptr;
  if (suppress) Py_RETURN_NONE;
  // A false __exit__ result puts the held exception back so it propagates.
  caught.Reraise();
  return nullptr;
}

}  // namespace volumes
