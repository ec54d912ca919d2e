// The push credential schema as the host sees it: the transport choice, and
// the credentials and token, which cross only as bytes in the wire format so
// that the host can store them between runs.

#include <pybind11/pybind11.h>

#include <string>

#include "apps/haldo/pelko/client/proto/invalidations.pb.h"
#include "bindings/units.h"

namespace {

namespace py = pybind11;

// The two byte-level operations shared by both messages. Neither class gets
// a constructor: the host reaches the messages only inside a WtpAuthData.
// ParseFromString reports whether the bytes parsed, so that a host can tell
// stored credentials that are corrupt.
template <typename Message>
py::class_<Message> BindMessage(const py::module_& m, const char* name,
                                const char* doc, const char* parse_doc,
                                const char* serialize_doc) {
  return py::class_<Message>(m, name, doc)
      .def(
          "ParseFromString",
          [](Message& self, const py::bytes& data) {
            return self.ParseFromString(std::string(data));
          },
          parse_doc, py::arg("data"))
      .def(
          "SerializeAsString",
          [](const Message& self) {
            return py::bytes(self.SerializeAsString());
          },
          serialize_doc);
}

}  // namespace

void init_invalidations_proto(const py::module_& m) {
  m.doc() = "invalidations.proto bindings.";

  // UNKNOWN_WTP_IMPLEMENTATION_TYPE is deliberately not a member; any number
  // still builds a value.
  py::enum_<pelko::WtpImplementationType>(
      m, "WtpImplementationType",
      "Defines the enum for WTP implementation types.")
      .value("KMQ_STREAM", pelko::KMQ_STREAM)
      .value("KMQ_CONNECTION", pelko::KMQ_CONNECTION);

  BindMessage<pelko::WtpCredentials>(
      m, "WtpCredentials",
      "WTP Credentials (needed to use KMQ Connection API).",
      "Parses the credentials protocol buffer contained in a string.  Returns "
      "true on success.  This function takes a string in the "
      "(non-human-readable) binary wire format, matching the encoding output "
      "by SerializeAsString().",
      "Serializes the credentials protocol buffer and returns the string in "
      "the (non-human-readable) binary wire format, returning an empty string "
      "on error.");

  BindMessage<pelko::WtpToken>(
      m, "WtpToken", "Reusable WTP Token.",
      "Parses the token protocol buffer contained in a string.  Returns true "
      "on success.  This function takes a string in the (non-human-readable) "
      "binary wire format, matching the encoding output by "
      "SerializeAsString().",
      "Serializes the token protocol buffer and returns the string in the "
      "(non-human-readable) binary wire format, returning an empty string on "
      "error.")
      .def("value", &pelko::WtpToken::value, "Returns the value of the token.");
}
