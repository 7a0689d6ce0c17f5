// Socket_Core: reliable and unreliable datagram messaging over enet, as a server with a fixed
// number of client slots and as a client of one server. One process runs at most one server and
// one client. The game does not use it.
//
// Both sides are pumped by their owner: PumpServer / PumpClient serve the host once without
// waiting and report one event. A received message's bytes stay valid until the next pump of the
// same side. Channel 0 carries reliable messages, channel 1 unreliable ones.
//
// Server slots: StartServer(port, clients) makes `clients` slots; a connecting client gets the
// next connection id (from 1) and the lowest free slot. The enet host admits no more peers than
// there are slots, so a client beyond the count is refused by enet itself and never listed.
//
// Safety: a message is at most kMaxMessage bytes (enet's own packet limit); a larger one, a
// negative size or missing bytes are refused with an error text and nothing is sent. A peer
// handed in by the caller is used only when it is a connected peer of this server.
//
// Pumps, sends, stops and queries take the socket lock (a recursive platform lock), so they may
// be called from several threads. StartServer / StartClient may wait (the client up to 5 s for
// its connection) without holding the lock, so the other side can be pumped meanwhile.
#pragma once

#include "engine/zarn_array.h"

namespace Socket_Core
{

// The largest message sent or accepted, in bytes.
constexpr int kMaxMessage = 32 * 1024 * 1024;

// What a pump reports.
enum PumpResult
{
    kNothing = 0,
    kMessage = 1,
    kConnection = 2,     // server: a client connected or disconnected; client: connected
    kDisconnected = -1,  // client only
};

void Startup();
// Stops the client and the server and releases the lock.
void Shutdown();

// Listens on `port` of every address (or only of bindHost, e.g. "127.0.0.1", when given) for up
// to `clients` clients on 2 channels. Stops a running server first. False with the error text
// "An error occurred while trying to create a server!" when the host cannot be made.
bool StartServer(int port, int clients, char const* bindHost = nullptr);
// Connects to host:port (a name or a dotted address) and waits up to 5000 ms for the connection.
// Stops a running client first.
bool StartClient(char const* host, int port);
void StopServer();
void StopClient();

// One event of the server: 0 nothing, 1 a message (*data, *length point into it), 2 a client
// connected or disconnected (*data null, *length 0).
int PumpServer(char** data, int* length);
// One event of the client: 0 nothing, 1 a message, 2 connected, -1 disconnected.
int PumpClient(char** data, int* length);

// As a client, to the server; without a client but with a server, to every client.
void Send(void* data, int size, bool reliable);
// The server to every connected client.
void Broadcast(void* data, int size, bool reliable);
// The server to the peer of its last event.
void Reply(void* data, int size, bool reliable);
// The server to one listed slot, several slots, one peer or several peers; empty or invalid
// slots and peers that are not connected clients of this server are skipped.
void Send(int slot, void* data, int size, bool reliable);
void Send(Array<int>& slots, void* data, int size, bool reliable);
void Send(void* peer, void* data, int size, bool reliable);
void Send(Array<void*>& peers, void* data, int size, bool reliable);

bool IsServerConnected();
bool IsClientConnected();
// The number of slots (the `clients` of StartServer).
int GetConnectedClientCount();
// The peer in a slot, or null; its connection id and slot, 0 for an empty or invalid slot.
void* GetConnectedClientPeer(int slot);
int GetConnectedClientGUID(int slot);
int GetConnectedClientSlot(int slot);
// Connection id and slot of the last server event's peer; -1 when there is none.
int GetCurrentClientGUID();
int GetCurrentClientSlot();
// Round-trip time in milliseconds as enet measures it; 0 without a server / client.
int GetPeerPing(void* peer);
int GetServerPing();
// The first IPv4 address of this host's name as dotted text, kept after the first success;
// "(Failed to get IP)" when it cannot be found.
char const* GetLocalIP();
// The last error text.
char const* GetError();

// The next connection id a connecting client gets.
extern int gPeerGUID;

}  // namespace Socket_Core
