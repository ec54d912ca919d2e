/*
 * Builds the VolumeInfo class at runtime from C functions and registers what service.Singleton
 * returns for it as the module's VolumeInfo. Each method is a C function with the module as self,
 * wrapped by PyInstanceMethod_New so the instance arrives as the first positional argument and is
 * parsed as 'self'. Instances hold their state in _volume_ids, _volume_entries and _lock, set by
 * __init__. AllVolumeEntries rebuilds the table through _PopulateVolumeTable when it is empty or a
 * refresh is forced. The lookups by volume ID and by device number read _volume_entries as they
 * find it.
 */
#include "windows/volumes/volume_info.h"

#include "windows/volumes/cfunction.h"
#include "windows/volumes/module_state.h"
#include "windows/volumes/ref.h"
#include "windows/volumes/volume_table.h"

namespace volumes {
namespace {

// Becomes the class __doc__ through ClassNamespace.
constexpr char kDoc[] =
    "Volume information cache service.\n"
    "\n"
    "  On Windows this currently does nothing but return the volume\n"
    "  serial number obtained with the stat, but will eventually handle\n"
    "  track other volume information to be used in volume mount/dismount\n"
    "  change handling.\n"
    "  ";

// Arguments of a method, the instance first.
template <typename... Outputs>
bool ParseMethodArgs(PyObject* args, PyObject* kwargs, const char* format,
                     const char* const* keywords, Outputs... outputs) {
  // Each keywords array lists 'self' first, so a keyword call can name the instance too; the array
  // is only read, so dropping const to fit the char** parameter is harmless.
  return PyArg_ParseTupleAndKeywords(args, kwargs, format,
                                     const_cast<char**>(keywords), outputs...);
}

// METH_O hands over the instance as the only argument, so __init__ takes nothing beyond self. Both
// dicts start empty, which makes the first AllVolumeEntries call refresh.
PyObject* Init(PyObject* module, PyObject* self) {
  Ref volume_ids(PyDict_New());
  Ref entries(PyDict_New());
  if (!volume_ids || !entries) return nullptr;
  Ref platform_utils(GetGlobal(module, "platform_utils"));
  if (!platform_utils) return nullptr;
  Ref lock(PyObject_CallMethod(platform_utils.get(), "Lock", nullptr));
  // Attributes are set in order; a failure leaves the earlier ones on the instance.
  if (!lock ||
      PyObject_SetAttrString(self, "_volume_ids", volume_ids.get()) < 0 ||
      PyObject_SetAttrString(self, "_volume_entries", entries.get()) < 0 ||
      PyObject_SetAttrString(self, "_lock", lock.get()) < 0) {
    return nullptr;
  }
  Py_RETURN_NONE;
}

// The instance is parsed but unused; the call goes to the module-level FindVolumeID looked up at
// call time.
PyObject* FindVolumeID(PyObject* module, PyObject* args, PyObject* kwargs) {
  static const char* const keywords[] = {"self", "stat_result", nullptr};
  PyObject* self;
  PyObject* stat_result;
  if (!ParseMethodArgs(args, kwargs, "OO:FindVolumeID", keywords, &self,
                       &stat_result)) {
    return nullptr;
  }
  return CallGlobal(module, "FindVolumeID", {stat_result});
}

PyObject* AllVolumeEntries(PyObject*, PyObject* args, PyObject* kwargs) {
  static const char* const keywords[] = {"self", "force_update", nullptr};
  PyObject* self;
  PyObject* force_update = Py_False;
  if (!ParseMethodArgs(args, kwargs, "O|O:AllVolumeEntries", keywords, &self,
                       &force_update)) {
    return nullptr;
  }
  Ref entries(PyObject_GetAttrString(self, "_volume_entries"));
  if (!entries) return nullptr;
  // force_update is looked at only when there is a table to keep.
  int refresh = PyObject_Not(entries.get());
  // PyObject_Not gives 1 for an empty table, so refresh is 1 without reading force_update; with a
  // non-empty table the truth of force_update decides. A -1 from either call ends here.
  if (refresh == 0) refresh = PyObject_IsTrue(force_update);
  if (refresh < 0) return nullptr;
  if (refresh) {
    Ref volume_ids(PyObject_GetAttrString(self, "_volume_ids"));
    if (!volume_ids) return nullptr;
    Ref name(PyUnicode_FromString("_PopulateVolumeTable"));
    if (!name) return nullptr;
    // Called as a method, so an override on the class or instance is used; its result, a
    // volume-ids dict, is only checked for an error.
    Ref token(PyObject_CallMethodOneArg(self, name.get(), volume_ids.get()));
    if (!token) return nullptr;
    // Read again because a refresh replaces the attribute with a new dict instead of filling the
    // old one.
    entries.reset(PyObject_GetAttrString(self, "_volume_entries"));
    if (!entries) return nullptr;
  }
  // dict(entries) returns a shallow copy, so callers cannot change the cached table through it.
  return PyObject_CallOneArg(reinterpret_cast<PyObject*>(&PyDict_Type),
                             entries.get());
}

PyObject* GetVolumeEntryForVolumeID(PyObject*, PyObject* args,
                                    PyObject* kwargs) {
  static const char* const keywords[] = {"self", "volume_id", nullptr};
  PyObject* self;
  PyObject* volume_id;
  if (!ParseMethodArgs(args, kwargs, "OO:GetVolumeEntryForVolumeID", keywords,
                       &self, &volume_id)) {
    return nullptr;
  }
  Ref entries(PyObject_GetAttrString(self, "_volume_entries"));
  // entries.get(volume_id) answers None for an unknown ID; no refresh happens here, so an empty
  // table always answers None.
  return entries ? PyObject_CallMethod(entries.get(), "get", "O", volume_id)
                 : nullptr;
}

// The device number of a stat result is the volume's serial number.
PyObject* GetVolumeEntryForDeviceNumber(PyObject* module, PyObject* args,
                                        PyObject* kwargs) {
  static const char* const keywords[] = {"self", "st_dev", nullptr};
  PyObject* self;
  PyObject* st_dev;
  if (!ParseMethodArgs(args, kwargs, "OO:GetVolumeEntryForDeviceNumber",
                       keywords, &self, &st_dev)) {
    return nullptr;
  }
  // Derives the identifier the same way the refresh keys its entries from each volume's serial
  // number, so a device number finds its volume.
  Ref volume_id(CallGlobal(module, "_VolumeIDFromSerialNumber", {st_dev}));
  if (!volume_id) return nullptr;
  // Dispatches through the instance's own GetVolumeEntryForVolumeID.
  return PyObject_CallMethod(self, "GetVolumeEntryForVolumeID", "O",
                             volume_id.get());
}

// Every entry becomes an instance method; PopulateVolumeTable is declared in volume_table.h.
PyMethodDef kMethods[] = {
    {"__init__", Init, METH_O, nullptr},
    {"FindVolumeID", AsCFunction(FindVolumeID), METH_VARARGS | METH_KEYWORDS,
     "Get the volume ID from the VolumeInfo service."},
    {"AllVolumeEntries", AsCFunction(AllVolumeEntries),
     METH_VARARGS | METH_KEYWORDS, "Returns the volume entry dictionary."},
    {"GetVolumeEntryForVolumeID", AsCFunction(GetVolumeEntryForVolumeID),
     METH_VARARGS | METH_KEYWORDS, nullptr},
    {"GetVolumeEntryForDeviceNumber",
     AsCFunction(GetVolumeEntryForDeviceNumber), METH_VARARGS | METH_KEYWORDS,
     nullptr},
    {"_PopulateVolumeTable", AsCFunction(PopulateVolumeTable),
     METH_VARARGS | METH_KEYWORDS, nullptr},
    {nullptr, nullptr, 0, nullptr},
};

// The methods are module functions wrapped as instance methods: a call on an
// instance passes the instance as the first argument.
PyObject* ClassNamespace(PyObject* module, PyObject* module_name) {
  Ref doc(PyUnicode_FromString(kDoc));
  if (!doc) return nullptr;
  // __module__ makes the class report this module as its home, as a class statement would.
  Ref namespace_(Py_BuildValue("{s:O,s:O}", "__module__", module_name,
                               "__doc__", doc.get()));
  if (!namespace_) return nullptr;
  for (PyMethodDef* def = kMethods; def->ml_name != nullptr; ++def) {
    Ref function(PyCFunction_NewEx(def, module, module_name));
    if (!function) return nullptr;
    // PyInstanceMethod_New makes attribute access on an instance bind the function, as a plain
    // Python function would be bound.
    Ref method(PyInstanceMethod_New(function.get()));
    if (!method || PyDict_SetItemString(namespace_.get(), def->ml_name,
                                        method.get()) < 0) {
      return nullptr;
    }
  }
  return namespace_.release();
}

}  // namespace

// Creates the class as type('VolumeInfo', (object,), namespace) and passes it to
// service.Singleton; whatever that returns is what the module exposes.
bool AddVolumeInfo(PyObject* module) {
  Ref module_name(PyModule_GetNameObject(module));
  if (!module_name) return false;
  Ref namespace_(ClassNamespace(module, module_name.get()));
  if (!namespace_) return false;
  Ref service(GetGlobal(module, "service"));
  if (!service) return false;
  Ref singleton(PyObject_GetAttrString(service.get(), "Singleton"));
  if (!singleton) return false;
  Ref volume_info(PyObject_CallFunction(
      reinterpret_cast<PyObject*>(&PyType_Type), "s(O)O", "VolumeInfo",
      reinterpret_cast<PyObject*>(&PyBaseObject_Type), namespace_.get()));
  if (!volume_info) return false;
  PyObject* service_class =
      PyObject_CallOneArg(singleton.get(), volume_info.get());
  if (service_class == nullptr) return false;
  // PyModule_AddObject steals service_class only on success, hence the release on failure.
  if (PyModule_AddObject(module, "VolumeInfo", service_class) < 0) {
    Py_DECREF(service_class);
    return false;
  }
  return true;
}

}  // namespace volumes
