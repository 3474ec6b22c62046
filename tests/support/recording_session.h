#pragma once

#include "core/link/recording_transport.h"
#include "core/session.h"

namespace testsupport {

// A session whose USB link records what it would write instead of writing
// it, answered at once and with synchronous sends: every frame is on the
// transport when the call that sent it returns. Fixtures derive from it
// (or hold one) and read `usb`.
class RecordingSession {
 public:
  RecordingSession() {
    session.Link().SetTransport(core::link::LinkType::Usb, &usb);
    session.Link().State().open = true;
    session.SetSynchronousSends(true);
    usb.SetOnWrite([this](const auto&) { session.Link().ReplyReceived(); });
  }
  // From now on block writes (image, plug memory) and the write-all's end
  // mark are answered with their command alone, as the processor
  // acknowledges them.
  void AcknowledgeBlockWrites() {
    usb.SetOnWrite([this](const core::link::RecordingTransport::Record& r) {
      const std::uint8_t c = r.body.empty() ? 0 : r.body[0];
      if (c == 0x31 || c == 0x32 || c == 0x13) {
        const std::uint8_t ack[] = {0x02, c};
        session.Dispatcher().DispatchFrame(ack, 61);
      } else {
        session.Link().ReplyReceived();
      }
    });
  }
  RecordingSession(const RecordingSession&) = delete;
  RecordingSession& operator=(const RecordingSession&) = delete;

  core::Session session;
  core::link::RecordingTransport usb{core::link::LinkType::Usb};
};

}  // namespace testsupport
