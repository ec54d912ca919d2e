/*
 * Sends log records to the module's LOGGER, and holds the exception being raised while it is
 * logged. Log builds the argument tuple itself, so the format text and its arguments reach the
 * logger separately. LogException wraps Log in a CaughtException, which makes the pending
 * exception the handled one for logger.exception and drops it afterwards.
 */
#include "windows/volumes/module_log.h"

#include "windows/volumes/module_state.h"
#include "windows/volumes/ref.h"

namespace volumes {

bool Log(PyObject* module, const char* level, const char* format,
         std::initializer_list<PyObject*> args) {
  // LOGGER is looked up at each call, so a replaced module attribute is used.
  Ref logger(GetGlobal(module, "LOGGER"));
  if (!logger) return false;
  Ref method(PyObject_GetAttrString(logger.get(), level));
  if (!method) return false;
  Ref call_args(PyTuple_New(static_cast<Py_ssize_t>(args.size() + 1)));
  if (!call_args) return false;
  PyObject* format_text = PyUnicode_FromString(format);
  if (format_text == nullptr) return false;
  // PyTuple_SET_ITEM steals the reference, and slots still null are skipped when an unfinished
  // tuple is freed.
  PyTuple_SET_ITEM(call_args.get(), 0, format_text);
  Py_ssize_t index = 1;
  for (PyObject* arg : args) {
    // The tuple steals one reference, so each argument gets a new one and the caller keeps its
    // own.
    PyTuple_SET_ITEM(call_args.get(), index++, NewRef(arg).release());
  }
  Ref result(PyObject_Call(method.get(), call_args.get(), nullptr));
  return result != nullptr;
}

CaughtException::CaughtException() {
  // PyErr_Fetch clears the indicator and hands ownership over. Normalizing turns a raw value into
  // an exception instance before the traceback is attached to it.
  PyErr_Fetch(&type_, &value_, &traceback_);
  PyErr_NormalizeException(&type_, &value_, &traceback_);
  if (traceback_ != nullptr) PyException_SetTraceback(value_, traceback_);
  PyErr_GetExcInfo(&saved_type_, &saved_value_, &saved_traceback_);
  // PyErr_SetExcInfo steals its arguments, so the members need extra references of their own.
  Py_XINCREF(type_);
  Py_XINCREF(value_);
  Py_XINCREF(traceback_);
  PyErr_SetExcInfo(type_, value_, traceback_);
}

CaughtException::~CaughtException() {
  // Hands the saved references back, restoring the exception handled before the constructor ran.
  PyErr_SetExcInfo(saved_type_, saved_value_, saved_traceback_);
  Py_XDECREF(type_);
  Py_XDECREF(value_);
  Py_XDECREF(traceback_);
}

void CaughtException::Reraise() {
  PyErr_Restore(type_, value_, traceback_);
  // PyErr_Restore stole the references, so the members are nulled, which keeps the destructor from
  // releasing them again.
  type_ = value_ = traceback_ = nullptr;
}

bool LogException(PyObject* module, const char* format,
                  std::initializer_list<PyObject*> args) {
  CaughtException caught;
  return Log(module, "exception", format, args);
}

}  // namespace volumes
