#ifndef PELKO_SCHEMAS_PROTOBUF_H_
#define PELKO_SCHEMAS_PROTOBUF_H_

// The protocol-buffer library under the project's short name:
// `pelko::protobuf::Message`, `pelko::protobuf::DescriptorPool`, ...

#include <protobuf/descriptor.h>
#include <protobuf/descriptor.pb.h>
#include <protobuf/message.h>

#include <protobuf/port_def.inc>
namespace pelko {
namespace protobuf = ::PROTOBUF_NAMESPACE_ID;
}  // namespace pelko
#include <protobuf/port_undef.inc>

#endif  // PELKO_SCHEMAS_PROTOBUF_H_
