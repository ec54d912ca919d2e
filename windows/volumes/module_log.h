#ifndef PELKO_WINDOWS_VOLUMES_MODULE_LOG_H_
#define PELKO_WINDOWS_VOLUMES_MODULE_LOG_H_

// Log lines go to the standard logging module through the module's LOGGER,
// with the format text and its arguments passed separately.

#include <Python.h>

#include <initializer_list>

namespace volumes {

// Calls LOGGER.<level>(format, *args). False, with the error set, when the
// logger is missing or raises.
bool Log(PyObject* module, const char* level, const char* format,
         std::initializer_list<PyObject*> args);

// The exception being raised, taken off the error indicator and made the one
// being handled (sys.exc_info()), as inside an except block, until the scope
// ends. Dropped then, unless Reraise() put it back.
class CaughtException {
 public:
  CaughtException();
  ~CaughtException();
  CaughtException(const CaughtException&) = delete;
  CaughtException& operator=(const CaughtException&) = delete;

  PyObject* type() const { return type_; }
  PyObject* value() const { return value_; }
  PyObject* traceback() const { return traceback_ ? traceback_ : Py_None; }
  void Reraise();

 private:
  PyObject* type_;
  PyObject* value_;
  PyObject* traceback_;
  PyObject* saved_type_;
  PyObject* saved_value_;
  PyObject* saved_traceback_;
};

// Takes the exception being raised and logs it with its traceback through
// LOGGER.exception. False, with the logger's error set, when logging fails.
bool LogException(PyObject* module, const char* format,
                  std::initializer_list<PyObject*> args);

}  // namespace volumes

#endif  // PELKO_WINDOWS_VOLUMES_MODULE_LOG_H_
