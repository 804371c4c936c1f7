// A session manager speaking the X Session Management Protocol, just enough for the tests:
// clients register and are asked to save themselves as a desktop asks them, at a logout or at
// a checkpoint.
//
//   session_manager    prints the value for SESSION_MANAGER on its first line, then serves
//                      until SIGTERM. On SIGUSR1 it logs the session out: every client is asked
//                      to save itself for a shutdown (SaveYourself Both, shutdown, interaction
//                      allowed) and told to die once it is done. On SIGUSR2 it asks the same
//                      for a checkpoint (no shutdown), and tells the clients when it is over.
//                      What it sends and gets is written to stderr, a line each.

#include <X11/ICE/ICElib.h>
#include <X11/SM/SMlib.h>
#include <poll.h>

#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

namespace {

volatile std::sig_atomic_t logout_asked = 0, checkpoint_asked = 0, end_asked = 0;

struct Client {
  SmsConn sms = nullptr;
  bool shutting_down = false;
  bool closed = false;
};
std::vector<Client*> clients;
std::vector<IceConn> connections;

void Note(const char* what) { std::fprintf(stderr, "session_manager: %s\n", what); }

Status RegisterClient(SmsConn sms, SmPointer, char* previous_id) {
  char* id = SmsGenerateClientID(sms);
  std::string fallback = "1vantorel-test-" + std::to_string(clients.size());
  SmsRegisterClientReply(sms, id ? id : fallback.data());
  std::free(id);
  Note(previous_id ? "client registered again" : "client registered");
  // A new client is asked to save its state at once, as the protocol has it.
  if (!previous_id) SmsSaveYourself(sms, SmSaveLocal, False, SmInteractStyleNone, False);
  return 1;
}

void InteractRequest(SmsConn sms, SmPointer, int) {
  Note("interaction asked for");
  SmsInteract(sms);
}

void InteractDone(SmsConn, SmPointer, Bool cancel) { Note(cancel ? "shutdown cancelled by client" : "interaction done"); }

void SaveYourselfRequest(SmsConn, SmPointer, int, Bool, int, Bool, Bool) { Note("save requested by client"); }

void Phase2Request(SmsConn sms, SmPointer) { SmsSaveYourselfPhase2(sms); }

void SaveYourselfDone(SmsConn sms, SmPointer data, Bool) {
  auto* client = static_cast<Client*>(data);
  if (client->shutting_down) {
    Note("saved for the logout: die");
    SmsDie(sms);
  } else {
    Note("saved");
    SmsSaveComplete(sms);
  }
}

void CloseConnection(SmsConn sms, SmPointer data, int count, char** reasons) {
  Note("client closed its connection");
  SmFreeReasons(count, reasons);
  static_cast<Client*>(data)->closed = true;
  SmsCleanUp(sms);
}

void SetProperties(SmsConn, SmPointer, int count, SmProp** props) {
  for (int i = 0; i < count; ++i) SmFreeProperty(props[i]);
  std::free(props);
}

void DeleteProperties(SmsConn, SmPointer, int count, char** names) {
  for (int i = 0; i < count; ++i) std::free(names[i]);
  std::free(names);
}

void GetProperties(SmsConn sms, SmPointer) { SmsReturnProperties(sms, 0, nullptr); }

Status NewClient(SmsConn sms, SmPointer, unsigned long* mask, SmsCallbacks* cb, char**) {
  auto* client = new Client{sms};
  clients.push_back(client);
  *mask = ~0ul;
  cb->register_client = {RegisterClient, client};
  cb->interact_request = {InteractRequest, client};
  cb->interact_done = {InteractDone, client};
  cb->save_yourself_request = {SaveYourselfRequest, client};
  cb->save_yourself_phase2_request = {Phase2Request, client};
  cb->save_yourself_done = {SaveYourselfDone, client};
  cb->close_connection = {CloseConnection, client};
  cb->set_properties = {SetProperties, client};
  cb->delete_properties = {DeleteProperties, client};
  cb->get_properties = {GetProperties, client};
  return 1;
}

// Every client that finds the manager is let in: the test writes no authority file.
Bool Trust(char*) { return True; }

void IgnoreIoError(IceConn) {}

}  // namespace

int main() {
  std::signal(SIGUSR1, [](int) { logout_asked = 1; });
  std::signal(SIGUSR2, [](int) { checkpoint_asked = 1; });
  std::signal(SIGTERM, [](int) { end_asked = 1; });
  char error[256] = "";
  if (!SmsInitialize("vantorel-test", "1.0", NewClient, nullptr, Trust, sizeof error, error)) {
    std::fprintf(stderr, "session_manager: %s\n", error);
    return 1;
  }
  int count = 0;
  IceListenObj* listeners = nullptr;
  if (!IceListenForConnections(&count, &listeners, sizeof error, error) || count == 0) {
    std::fprintf(stderr, "session_manager: %s\n", error);
    return 1;
  }
  for (int i = 0; i < count; ++i) IceSetHostBasedAuthProc(listeners[i], Trust);
  IceSetIOErrorHandler(IgnoreIoError);
  char* ids = IceComposeNetworkIdList(count, listeners);
  std::printf("%s\n", ids);
  std::fflush(stdout);
  std::free(ids);

  while (!end_asked) {
    if (logout_asked || checkpoint_asked) {
      const bool shutdown = logout_asked != 0;
      logout_asked = 0;
      checkpoint_asked = 0;
      Note(shutdown ? "logout" : "checkpoint");
      for (Client* c : clients) {
        if (c->closed) continue;
        c->shutting_down = shutdown;
        SmsSaveYourself(c->sms, SmSaveBoth, shutdown ? True : False, SmInteractStyleAny, False);
      }
    }
    std::vector<pollfd> fds;
    for (int i = 0; i < count; ++i) fds.push_back({IceGetListenConnectionNumber(listeners[i]), POLLIN, 0});
    for (IceConn c : connections) fds.push_back({IceConnectionNumber(c), POLLIN, 0});
    if (poll(fds.data(), fds.size(), 20) <= 0) continue;
    // The connections as polled, before any is accepted or closed below.
    const std::vector<IceConn> polled = connections;
    for (int i = 0; i < count; ++i) {
      if (!(fds[static_cast<size_t>(i)].revents & POLLIN)) continue;
      IceAcceptStatus status;
      if (IceConn c = IceAcceptConnection(listeners[i], &status)) connections.push_back(c);
    }
    for (size_t i = 0; i < polled.size(); ++i) {
      if (!(fds[static_cast<size_t>(count) + i].revents & (POLLIN | POLLHUP | POLLERR))) continue;
      IceConn c = polled[i];
      if (IceProcessMessages(c, nullptr, nullptr) != IceProcessMessagesIOError) continue;
      IceSetShutdownNegotiation(c, False);
      IceCloseConnection(c);
      std::erase(connections, c);
    }
  }
  // Closing the listeners removes their sockets.
  IceFreeListenObjs(count, listeners);
  return 0;
}
