#ifndef PELKO_BASE_LOG_SINK_H_
#define PELKO_BASE_LOG_SINK_H_

namespace base {

struct LogMessageData;

// A receiver of finished log messages. Sinks are not owned by the logger:
// a sink stays alive while it is registered (AddLogSink) or named by a
// message in flight.
class LogSink {
 public:
  virtual ~LogSink() = default;

  // Receives one finished message. Sinks receive one message at a time. A
  // message logged from inside Send goes raw to standard error, never to a
  // sink.
  virtual void Send(const LogMessageData& message) = 0;

  // Called after every sink of the message has received it, outside the
  // lock that serialises Send, so that an asynchronous sink can finish.
  virtual void AwaitSent() {}
};

// Registers `sink` for every later message; a sink added twice receives
// each message twice. A sink may call this from inside Send.
void AddLogSink(LogSink* sink);

// Removes the first registration of `sink`; an unregistered sink changes
// nothing. When it returns, no other thread is delivering to `sink` any
// more, so the caller may destroy it. A sink may call this from inside Send:
// the message being delivered then skips sinks removed meanwhile.
void RemoveLogSink(LogSink* sink);

}  // namespace base

#endif  // PELKO_BASE_LOG_SINK_H_
