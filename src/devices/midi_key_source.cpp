/*
 * Reads MIDI notes from the ALSA sequencer and turns them into key contacts. AlsaMidiNotes opens a
 * non-blocking input client with one writable port, subscribes it to the system announce port and
 * to either one named sender or every sender, and exposes the poll fd. Its Take drains queued
 * events into notes and notices when the last sender has left. MidiKeySource works on any
 * MidiNotes: it stamps each batch with the clock at read time, maps notes through the bindings,
 * and ends once with SourceEnded when the notes report gone.
 */
#include "devices/midi_key_source.h"

#include <alsa/asoundlib.h>
#include <poll.h>

#include <vector>

namespace platform {
namespace {

constexpr const char* kNoSequencer =
    "The ALSA sequencer cannot be opened, so no MIDI key can be read. It needs the snd-seq module "
    "(/dev/snd/seq) and access to it, which the 'audio' group gives where the desktop does not.";

// The library would print its own complaints over the screen; ours say it.
void QuietAlsa(const char*, int, const char*, int, const char*, ...) {}

class AlsaMidiNotes : public MidiNotes {
 public:
  // The port must exist before its poll descriptor and subscriptions. Every failure closes the
  // sequencer before throwing, because the destructor does not run for a constructor that throws.
  explicit AlsaMidiNotes(const std::string& from) {
    snd_lib_error_set_handler(QuietAlsa);
    if (snd_seq_open(&seq_, "default", SND_SEQ_OPEN_INPUT, SND_SEQ_NONBLOCK) < 0) {
      // Clearing seq_ keeps Close from acting on a handle that was never opened.
      seq_ = nullptr;
      throw KeySourceError(kNoSequencer);
    }
    snd_seq_set_client_name(seq_, "morse-trainer");
    port_ = snd_seq_create_simple_port(seq_, "key", SND_SEQ_PORT_CAP_WRITE | SND_SEQ_PORT_CAP_SUBS_WRITE,
                                       SND_SEQ_PORT_TYPE_MIDI_GENERIC | SND_SEQ_PORT_TYPE_APPLICATION);
    pollfd fd{};
    // Exactly one input descriptor is expected, because Fd hands out a single fd for the caller to
    // wait on.
    if (port_ < 0 || snd_seq_poll_descriptors(seq_, &fd, 1, POLLIN) != 1) {
      Close();
      throw KeySourceError(kNoSequencer);
    }
    fd_ = fd.fd;
    // Told when a client leaves, so an adapter pulled out ends the source.
    snd_seq_connect_from(seq_, port_, SND_SEQ_CLIENT_SYSTEM, SND_SEQ_PORT_SYSTEM_ANNOUNCE);
    if (from.empty()) {
      ListenToEverySender();
    } else {
      ListenTo(from);
    }
  }
  ~AlsaMidiNotes() override { Close(); }
  AlsaMidiNotes(const AlsaMidiNotes&) = delete;
  AlsaMidiNotes& operator=(const AlsaMidiNotes&) = delete;

  int Fd() const override { return fd_; }
  std::string Describe() const override { return names_; }

  // Keeps pulling events until snd_seq_event_input reports an error, such as nothing left in
  // non-blocking mode, so one call drains the whole queue.
  Taken Take() override {
    Taken taken;
    snd_seq_event_t* event = nullptr;
    for (;;) {
      const int got = snd_seq_event_input(seq_, &event);
      if (got == -ENOSPC) continue;  // the queue overran: what follows still counts
      if (got < 0 || event == nullptr) break;
      if (const auto note = MidiNoteFromEvent(*event)) {
        taken.notes.push_back(*note);
      } else if (event->type == SND_SEQ_EVENT_CLIENT_EXIT) {
        senders_.erase(event->data.addr.client);
        taken.gone = senders_.empty();
      }
    }
    return taken;
  }

 private:
  void Close() {
    if (seq_ != nullptr) snd_seq_close(seq_);
    seq_ = nullptr;
  }

  // A subscription that fails is skipped silently. names_ grows as a list like "Key (24:0), Pad
  // (28:0)" for Describe.
  void Connect(int client, int port, const std::string& name) {
    if (snd_seq_connect_from(seq_, port_, client, port) < 0) return;
    senders_.insert(client);
    names_ += (names_.empty() ? "" : ", ") + name + " (" + std::to_string(client) + ":" +
              std::to_string(port) + ")";
  }

  // snd_seq_parse_address accepts "client:port" or a client's name.
  void ListenTo(const std::string& from) {
    snd_seq_addr_t address{};
    if (snd_seq_parse_address(seq_, &address, from.c_str()) < 0) {
      Close();
      throw KeySourceError("No MIDI port is called \"" + from + "\". aconnect -i lists the ones there are.");
    }
    // Connect adds the client only when subscribing succeeds, so an empty senders_ afterwards
    // means the named port could not be listened to.
    Connect(address.client, address.port, from);
    if (senders_.empty()) {
      Close();
      throw KeySourceError("The MIDI port \"" + from +
                           "\" cannot be listened to. aconnect -i lists the ones there are.");
    }
  }

  // Every port that sends, other than the system's own and Midi Through.
  void ListenToEverySender() {
    snd_seq_client_info_t* client = nullptr;
    snd_seq_port_info_t* port = nullptr;
    snd_seq_client_info_alloca(&client);
    snd_seq_port_info_alloca(&port);
    snd_seq_client_info_set_client(client, -1);
    while (snd_seq_query_next_client(seq_, client) >= 0) {
      const int id = snd_seq_client_info_get_client(client);
      const std::string name = snd_seq_client_info_get_name(client);
      // Skips the system client, this client itself, and Midi Through, so the source does not
      // listen to its own traffic or to a loopback.
      if (id == SND_SEQ_CLIENT_SYSTEM || id == snd_seq_client_id(seq_) || name == "Midi Through") continue;
      snd_seq_port_info_set_client(port, id);
      snd_seq_port_info_set_port(port, -1);
      while (snd_seq_query_next_port(seq_, port) >= 0) {
        // A port must allow both reading and read subscriptions before this client can subscribe
        // to it.
        const unsigned wanted = SND_SEQ_PORT_CAP_READ | SND_SEQ_PORT_CAP_SUBS_READ;
        if ((snd_seq_port_info_get_capability(port) & wanted) != wanted) continue;
        Connect(id, snd_seq_port_info_get_port(port), snd_seq_port_info_get_name(port));
      }
    }
    if (senders_.empty()) {
      Close();
      throw KeySourceError(
          "No MIDI device sends here. Plug in the key's MIDI adapter, or name its port (aconnect -i lists "
          "them).");
    }
  }

  snd_seq_t* seq_ = nullptr;
  int port_ = -1;
  int fd_ = -1;
  std::set<int> senders_;
  std::string names_;
};

}  // namespace

// The channel is ignored; both event types take the note number from the note data, and only
// note-on looks at velocity.
std::optional<MidiNote> MidiNoteFromEvent(const snd_seq_event& event) {
  switch (event.type) {
    case SND_SEQ_EVENT_NOTEON: return MidiNote{event.data.note.note, event.data.note.velocity != 0};
    case SND_SEQ_EVENT_NOTEOFF: return MidiNote{event.data.note.note, false};
    default: return std::nullopt;
  }
}

MidiContactNotes MidiContactNotes::DefaultPaddles() { return {{{1, Contact::kDit}, {2, Contact::kDah}}}; }

MidiContactNotes MidiContactNotes::StraightOn(int note) { return {{{note, Contact::kStraight}}}; }

std::unique_ptr<MidiNotes> OpenAlsaMidiNotes(const std::string& from) {
  return std::make_unique<AlsaMidiNotes>(from);
}

MidiKeySource::MidiKeySource(Clock& clock, std::unique_ptr<MidiNotes> notes, MidiContactNotes contacts)
    : clock_(clock), notes_(std::move(notes)), contacts_(std::move(contacts)) {}

// Lists every binding in order, separated by commas, and then the ports that MidiNotes describes.
std::string MidiKeySource::Describe() const {
  std::string text;
  for (const auto& binding : contacts_.bindings) {
    text += (text.empty() ? "" : ", ") + std::string(ContactName(binding.contact)) + " on note " +
            std::to_string(binding.note);
  }
  return "a " + text + " of " + notes_->Describe() + " (MIDI)";
}

std::vector<KeyInputEvent> MidiKeySource::Read() {
  std::vector<KeyInputEvent> events;
  if (ended_) return events;
  const MidiNotes::Taken taken = notes_->Take();
  // A single time stamps the whole batch, taken after Take returns rather than when each note
  // arrived.
  const std::chrono::duration<double> at(clock_.MonotonicSeconds());
  for (const MidiNote& note : taken.notes) {
    for (const auto& binding : contacts_.bindings) {
      // Every binding for the note emits an event, so two contacts bound to one note would both
      // fire.
      if (binding.note == note.note) events.emplace_back(ContactEvent{binding.contact, note.on, at});
    }
  }
  // The end is added after the notes, so notes taken in the same batch still reach the drill
  // first.
  if (taken.gone) {
    ended_ = true;
    events.emplace_back(SourceEnded{"the MIDI key has gone away"});
  }
  return events;
}

}  // namespace platform
