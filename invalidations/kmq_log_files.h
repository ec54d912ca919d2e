#ifndef PELKO_INVALIDATIONS_KMQ_LOG_FILES_H_
#define PELKO_INVALIDATIONS_KMQ_LOG_FILES_H_

// The source files the two transports log as. Each transport is split over
// several files, but all of its lines carry its main file's name and follow
// that file's level: the split-out parts log through PELKO_LOG_IN_FILE and
// PELKO_SOFT_CHECK_IN_FILE with these names.

namespace pelko::invalidations::internal {

inline constexpr char kKmqStreamLogFile[] = "kmq_stream.cc";
inline constexpr char kKmqConnectionLogFile[] = "kmq_connection.cc";

}  // namespace pelko::invalidations::internal

#endif  // PELKO_INVALIDATIONS_KMQ_LOG_FILES_H_
