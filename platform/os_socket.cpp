// Socket_Core on enet 1.3.
#include "platform/os_socket.h"

#include <enet/enet.h>
#include <netdb.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <cstring>
#include <vector>

#include "platform/os_core.h"

namespace Socket_Core
{

// Runs each side through a pump that owns the packet of its last event: it frees the previous one,
// serves ENet once and hands out the new bytes. The server's state is its host, the slot table and
// a PeerRecord hung on each peer, made at connection and freed at disconnection or stop. This
// counter supplies the record's id; it rises on each connection, even one that gets no slot, and a
// stop does not reset it, so ids keep rising from one server to the next.
int gPeerGUID = 1;

namespace
{

// What the server keeps on each connected peer (ENetPeer::data).
struct PeerRecord
{
    int32_t guid;
    // Index into gPeers, or -1 for a peer that found no free slot and is being sent away.
    int32_t slot;
};

constexpr int kChannels = 2;
constexpr int kConnectWaitMs = 5000;
constexpr int kDisconnectWaitMs = 100;
// A stopping client waits at most this many times for its disconnection to be confirmed.
constexpr int kDisconnectWaits = 30;

std::atomic<bool> gStarted{false};
// -1 before the first Startup and again after Shutdown; Hold takes no lock then.
int gLock = -1;

ENetHost* gServer = nullptr;
ENetHost* gClient = nullptr;
ENetPeer* gServerPeer = nullptr;      // the client's peer (its server)
ENetPacket* gServerPacket = nullptr;  // the packet of the last server event
ENetPacket* gClientPacket = nullptr;  // the packet of the last client event
// Sender of the last message. Connections leave it alone; ForgetPeer and StopServer clear it.
ENetPeer* gReplyPeer = nullptr;
// Peer of the last connection or message. ForgetPeer clears it, so it is null again once a
// disconnection has been reported.
ENetPeer* gCurrentPeer = nullptr;
std::vector<ENetPeer*> gPeers;  // one entry per slot, null for a free slot
char gError[256] = "";
char gLocalIP[64] = "";

// Keeps the socket lock for a scope, so every early return releases it. Holds nest on one thread:
// StopServer calls PumpServer and Send calls Broadcast with the lock already taken, which works
// only because the platform lock is recursive.
struct Hold
{
    Hold()
    {
        if (gLock >= 0) OS_Core::ThreadLock(gLock);
    }
    ~Hold()
    {
        if (gLock >= 0) OS_Core::ThreadUnlock(gLock);
    }
};

void SetError(char const* text)
{
    std::snprintf(gError, sizeof(gError), "%s", text);
}

void EnsureStarted()
{
    if (!gStarted.load()) Startup();
}

// A packet holding a copy of the bytes, or null (with the error text) when they are refused.
ENetPacket* MakePacket(void const* data, int size, bool reliable)
{
    // Zero bytes with a null pointer pass as an empty message. At the upper end 33554432 bytes
    // pass and 33554433 are refused.
    if (size < 0 || size > kMaxMessage || (size > 0 && data == nullptr))
    {
        std::snprintf(gError, sizeof(gError), "A message of %d bytes was refused (limit %d)!", size,
                      kMaxMessage);
        OS_Core::Printf("%s\n", gError);
        return nullptr;
    }
    return enet_packet_create(data, static_cast<size_t>(size),
                              reliable ? ENET_PACKET_FLAG_RELIABLE : 0);
}

// Sends on the channel of the message kind; false (the packet destroyed) when enet refuses.
bool SendPacket(ENetPeer* peer, ENetPacket* packet, bool reliable)
{
    // A null peer ends here too, as when Reply has no sender to answer; the packet is still ours
    // and must be freed.
    if (!peer || !packet)
    {
        if (packet) enet_packet_destroy(packet);
        return false;
    }
    // ENet orders packets within a channel, so unreliable ones on channel 1 do not wait for a
    // reliable one being resent on channel 0.
    if (enet_peer_send(peer, reliable ? 0 : 1, packet) < 0)
    {
        // ENet takes over the packet only when the send succeeds; after a refusal it still belongs
        // to the caller.
        enet_packet_destroy(packet);
        return false;
    }
    return true;
}

// The peer is a connected client of this server (lock held).
bool IsOurConnectedPeer(void const* peer)
{
    // Compares addresses with the host's own peer array and never reads through the argument, so a
    // stale or foreign pointer is merely not found.
    if (!gServer || !peer) return false;
    for (size_t i = 0; i < gServer->peerCount; i++)
        if (&gServer->peers[i] == peer) return gServer->peers[i].state == ENET_PEER_STATE_CONNECTED;
    return false;
}

ENetPeer* SlotPeer(int slot)
{
    if (slot < 0 || slot >= static_cast<int>(gPeers.size())) return nullptr;
    return gPeers[static_cast<size_t>(slot)];
}

// Drops every reference to a peer before freeing its record. ENet reuses the peer's memory for a
// later client, so a pointer left in the slot table would then name the wrong one.
void ForgetPeer(ENetPeer* peer)
{
    for (ENetPeer*& p : gPeers)
        if (p == peer) p = nullptr;
    if (gReplyPeer == peer) gReplyPeer = nullptr;
    if (gCurrentPeer == peer) gCurrentPeer = nullptr;
    delete static_cast<PeerRecord*>(peer->data);
    peer->data = nullptr;
}

bool SendToPeer(ENetPeer* peer, void* data, int size, bool reliable)
{
    ENetPacket* packet = MakePacket(data, size, reliable);
    if (!packet) return false;
    return SendPacket(peer, packet, reliable);
}

}  // namespace

void Startup()
{
    // The exchange lets only the first caller go on, so repeated calls do not initialize ENet
    // again.
    if (gStarted.exchange(true)) return;
    enet_initialize();
    if (gLock < 0) gLock = OS_Core::CreateThreadLock();
}

void Shutdown()
{
    if (!gStarted.load()) return;
    // Both stops still send and receive, so they must run before the lock is released and ENet is
    // shut down.
    StopClient();
    StopServer();
    int lock = gLock;
    gLock = -1;
    if (lock >= 0) OS_Core::ReleaseThreadLock(lock);
    enet_deinitialize();
    gStarted.store(false);
}

bool StartServer(int port, int clients, char const* bindHost)
{
    EnsureStarted();
    // The old server is gone before the arguments are checked, so a failed start leaves no server
    // running.
    StopServer();
    Hold hold;
    // ENet's peer limit is 4095. Port 0 is let through, and the system then picks a free port.
    if (clients < 1 || clients > ENET_PROTOCOL_MAXIMUM_PEER_ID || port < 0 || port > 65535)
    {
        SetError("An error occurred while trying to create a server!");
        return false;
    }
    ENetAddress address{};
    address.host = ENET_HOST_ANY;
    address.port = static_cast<enet_uint16>(port);
    if (bindHost && enet_address_set_host_ip(&address, bindHost) != 0)
    {
        SetError("An error occurred while trying to create a server!");
        return false;
    }
    gServer = enet_host_create(&address, static_cast<size_t>(clients), kChannels, 0, 0);
    if (!gServer)
    {
        SetError("An error occurred while trying to create a server!");
        return false;
    }
    // Applies the limit to incoming messages as well; MakePacket checks only outgoing ones.
    gServer->maximumPacketSize = kMaxMessage;
    // As many slots as the host has peers, all free at first. The table keeps this size until
    // StopServer, so slot numbers stay stable while clients come and go.
    gPeers.assign(static_cast<size_t>(clients), nullptr);
    return true;
}

// Builds the connection in local variables and publishes gClient and gServerPeer only once it
// stands, so the other functions never see a half-open client. A previous client is stopped first,
// and each failure destroys the new host.
bool StartClient(char const* host, int port)
{
    EnsureStarted();
    StopClient();
    ENetHost* client = enet_host_create(nullptr, 1, kChannels, 0, 0);
    if (!client)
    {
        Hold hold;
        SetError("An error occurred while trying to create a client!");
        return false;
    }
    client->maximumPacketSize = kMaxMessage;
    ENetAddress address{};
    address.port = static_cast<enet_uint16>(port);
    if (!host || (enet_address_set_host(&address, host) != 0 &&
                  enet_address_set_host_ip(&address, host) != 0))
    {
        Hold hold;
        std::snprintf(gError, sizeof(gError), "Connection to %s:%d failed!", host ? host : "",
                      port);
        enet_host_destroy(client);
        return false;
    }
    ENetPeer* peer = enet_host_connect(client, &address, kChannels, 0);
    if (!peer)
    {
        Hold hold;
        SetError("An error occurred while trying to create a connection peer!");
        enet_host_destroy(client);
        return false;
    }
    // The host is not published yet, so the wait needs no lock and the server (perhaps in this
    // process) can be pumped meanwhile.
    bool connected = false;
    uint32_t const start = OS_Core::Tick();
    ENetEvent event;
    while (!connected)
    {
        // Unsigned subtraction stays right when the tick counter wraps: from 4294967000 to 200
        // gives 496.
        uint32_t const waited = OS_Core::Tick() - start;
        if (waited >= static_cast<uint32_t>(kConnectWaitMs)) break;
        // Waits only for the time left: after 1200 ms, at most 3800. The check above keeps the
        // value at 1 or more.
        int served = enet_host_service(client, &event, kConnectWaitMs - waited);
        if (served < 0) break;
        // Nothing arrived, so the event holds nothing to look at; the loop checks the time again.
        if (served == 0) continue;
        if (event.type == ENET_EVENT_TYPE_CONNECT) connected = true;
        if (event.type == ENET_EVENT_TYPE_RECEIVE) enet_packet_destroy(event.packet);
        if (event.type == ENET_EVENT_TYPE_DISCONNECT) break;
    }
    Hold hold;
    if (!connected)
    {
        enet_peer_reset(peer);
        enet_host_destroy(client);
        std::snprintf(gError, sizeof(gError), "Connection to %s:%d failed!", host, port);
        return false;
    }
    // The acknowledgement of the connection goes out now, not with the first pump.
    enet_host_flush(client);
    gClient = client;
    gServerPeer = peer;
    return true;
}

// Asks the server to end the connection and waits for its answer with the lock held, at most 30
// rounds of 100 ms, about 3 seconds. Without an answer the peer is simply reset.
void StopClient()
{
    Hold hold;
    if (!gClient) return;
    if (gClientPacket)
    {
        enet_packet_destroy(gClientPacket);
        gClientPacket = nullptr;
    }
    if (gServerPeer)
    {
        enet_peer_disconnect(gServerPeer, 0);
        ENetEvent event;
        bool confirmed = false;
        for (int i = 0; i < kDisconnectWaits && !confirmed; i++)
        {
            // Zero means a silent 100 ms and a negative value an error; either ends the wait at
            // once.
            if (enet_host_service(gClient, &event, kDisconnectWaitMs) <= 0)
            {
                enet_peer_reset(gServerPeer);
                break;
            }
            // Messages still arriving are dropped, but each packet belongs to us and must be
            // freed.
            if (event.type == ENET_EVENT_TYPE_RECEIVE) enet_packet_destroy(event.packet);
            if (event.type == ENET_EVENT_TYPE_DISCONNECT) confirmed = true;
        }
        if (!confirmed) enet_peer_reset(gServerPeer);
    }
    enet_host_destroy(gClient);
    gClient = nullptr;
    gServerPeer = nullptr;
}

void StopServer()
{
    Hold hold;
    if (!gServer) return;
    if (gServerPacket)
    {
        enet_packet_destroy(gServerPacket);
        gServerPacket = nullptr;
    }
    // Takes in one waiting event per slot and then disconnects that slot's peer. A client found
    // leaving by the pump has already been cleared from the table by ForgetPeer.
    for (size_t slot = 0; slot < gPeers.size(); slot++)
    {
        char* data = nullptr;
        int length = 0;
        PumpServer(&data, &length);
        if (ENetPeer* peer = gPeers[slot])
        {
            enet_peer_disconnect(peer, 0);
            gPeers[slot] = nullptr;
        }
    }
    // The last pump of the loop may have left a message behind.
    if (gServerPacket)
    {
        enet_packet_destroy(gServerPacket);
        gServerPacket = nullptr;
    }
    // Disconnections are only queued until now; destroying the host without this flush would leave
    // the clients to time out.
    enet_host_flush(gServer);
    // Frees the records through the host's peers instead of the table, whose entries are null by
    // now; this also reaches peers that never had a slot.
    for (size_t i = 0; i < gServer->peerCount; i++)
    {
        delete static_cast<PeerRecord*>(gServer->peers[i].data);
        gServer->peers[i].data = nullptr;
    }
    gPeers.clear();
    gReplyPeer = nullptr;
    gCurrentPeer = nullptr;
    enet_host_destroy(gServer);
    gServer = nullptr;
}

int PumpServer(char** data, int* length)
{
    Hold hold;
    if (data) *data = nullptr;
    if (length) *length = 0;
    // Ends the life of the bytes handed out by the previous call, even when this pump finds
    // nothing.
    if (gServerPacket)
    {
        enet_packet_destroy(gServerPacket);
        gServerPacket = nullptr;
    }
    if (!gServer) return kNothing;
    ENetEvent event;
    if (enet_host_service(gServer, &event, 0) <= 0) return kNothing;
    switch (event.type)
    {
    case ENET_EVENT_TYPE_CONNECT:
    {
        gCurrentPeer = event.peer;
        auto* record = new PeerRecord{gPeerGUID++, -1};
        // Lowest free slot first: with slots 0 and 2 taken, a new client gets 1.
        auto free = std::find(gPeers.begin(), gPeers.end(), nullptr);
        if (free == gPeers.end())
        {
            OS_Core::Printf("!\n!\nSEVERE ERROR: Could not get a Peer Slot!\n!\n!\n");
            // A client without a slot would still be heard; it is sent away.
            enet_peer_disconnect(event.peer, 0);
        }
        else
        {
            record->slot = static_cast<int32_t>(free - gPeers.begin());
            *free = event.peer;
        }
        // Attached even without a slot, so the id can be queried and the later disconnection frees
        // the record.
        event.peer->data = record;
        return kConnection;
    }
    case ENET_EVENT_TYPE_DISCONNECT:
        gCurrentPeer = event.peer;
        // Clears gCurrentPeer again, so after a disconnection GetCurrentClientGUID answers -1;
        // that tells it from a new connection, as both return kConnection.
        ForgetPeer(event.peer);
        return kConnection;
    case ENET_EVENT_TYPE_RECEIVE:
        gCurrentPeer = event.peer;
        gReplyPeer = event.peer;
        gServerPacket = event.packet;
        if (data) *data = reinterpret_cast<char*>(event.packet->data);
        if (length) *length = static_cast<int>(event.packet->dataLength);
        return kMessage;
    default: return kNothing;
    }
}

int PumpClient(char** data, int* length)
{
    Hold hold;
    if (data) *data = nullptr;
    if (length) *length = 0;
    if (gClientPacket)
    {
        enet_packet_destroy(gClientPacket);
        gClientPacket = nullptr;
    }
    if (!gClient) return kNothing;
    ENetEvent event;
    if (enet_host_service(gClient, &event, 0) <= 0) return kNothing;
    switch (event.type)
    {
    case ENET_EVENT_TYPE_CONNECT: return kConnection;
    // The client host stays in place; its owner still has to call StopClient to release it.
    case ENET_EVENT_TYPE_DISCONNECT: return kDisconnected;
    case ENET_EVENT_TYPE_RECEIVE:
        gClientPacket = event.packet;
        if (data) *data = reinterpret_cast<char*>(event.packet->data);
        if (length) *length = static_cast<int>(event.packet->dataLength);
        return kMessage;
    default: return kNothing;
    }
}

void Send(void* data, int size, bool reliable)
{
    Hold hold;
    // The client side wins when one process runs both; the server's clients are then reached
    // through Broadcast.
    if (gClient && gServerPeer)
    {
        if (!SendToPeer(gServerPeer, data, size, reliable)) OS_Core::Printf("Send(1) Failed!\n");
        return;
    }
    if (gServer) Broadcast(data, size, reliable);
}

void Broadcast(void* data, int size, bool reliable)
{
    Hold hold;
    if (!gServer) return;
    ENetPacket* packet = MakePacket(data, size, reliable);
    // One packet is shared by all connected peers. ENet owns it from here and frees it itself when
    // no peer takes it.
    if (packet) enet_host_broadcast(gServer, reliable ? 0 : 1, packet);
}

void Reply(void* data, int size, bool reliable)
{
    Hold hold;
    if (!gServer) return;
    // Goes to the sender of the last message, even if another client has connected since.
    if (!SendToPeer(gReplyPeer, data, size, reliable)) OS_Core::Printf("Send(2) Failed!\n");
}

void Send(int slot, void* data, int size, bool reliable)
{
    Hold hold;
    ENetPeer* peer = SlotPeer(slot);
    if (!peer) return;
    if (!SendToPeer(peer, data, size, reliable)) OS_Core::Printf("Send(4) Failed!\n");
}

void Send(Array<int>& slots, void* data, int size, bool reliable)
{
    Hold hold;
    bool lastFailed = false;
    for (int i = 0; i < slots.Size(); i++)
    {
        ENetPeer* peer = SlotPeer(slots[i]);
        if (!peer) continue;
        // Each slot gets its own copy of the message. Only the outcome of the last send tried is
        // kept for the line printed below.
        lastFailed = !SendToPeer(peer, data, size, reliable);
    }
    if (lastFailed) OS_Core::Printf("Send(6) Failed!\n");
}

void Send(void* peer, void* data, int size, bool reliable)
{
    Hold hold;
    // Must come before the cast, since the caller's pointer may belong to a client that has left.
    if (!IsOurConnectedPeer(peer)) return;
    if (!SendToPeer(static_cast<ENetPeer*>(peer), data, size, reliable))
        OS_Core::Printf("Send(5) Failed!\n");
}

void Send(Array<void*>& peers, void* data, int size, bool reliable)
{
    Hold hold;
    bool lastFailed = false;
    for (int i = 0; i < peers.Size(); i++)
    {
        if (!IsOurConnectedPeer(peers[i])) continue;
        lastFailed = !SendToPeer(static_cast<ENetPeer*>(peers[i]), data, size, reliable);
    }
    if (lastFailed) OS_Core::Printf("Send(7) Failed!\n");
}

bool IsServerConnected()
{
    Hold hold;
    return gServer != nullptr;
}

bool IsClientConnected()
{
    Hold hold;
    // True while the client host exists, also after PumpClient has reported kDisconnected, until
    // StopClient.
    return gClient != nullptr;
}

int GetConnectedClientCount()
{
    Hold hold;
    // Counts free slots too, so a loop up to this number meets null peers.
    return static_cast<int>(gPeers.size());
}

void* GetConnectedClientPeer(int slot)
{
    Hold hold;
    return SlotPeer(slot);
}

int GetConnectedClientGUID(int slot)
{
    Hold hold;
    ENetPeer* peer = SlotPeer(slot);
    return peer && peer->data ? static_cast<PeerRecord*>(peer->data)->guid : 0;
}

int GetConnectedClientSlot(int slot)
{
    Hold hold;
    ENetPeer* peer = SlotPeer(slot);
    // An empty slot answers 0 just as slot 0 does; GetConnectedClientPeer tells them apart.
    return peer && peer->data ? static_cast<PeerRecord*>(peer->data)->slot : 0;
}

int GetCurrentClientGUID()
{
    Hold hold;
    return gCurrentPeer && gCurrentPeer->data ? static_cast<PeerRecord*>(gCurrentPeer->data)->guid
                                              : -1;
}

int GetCurrentClientSlot()
{
    Hold hold;
    // Also -1 for a client that connected while no slot was free, though its id is valid.
    return gCurrentPeer && gCurrentPeer->data ? static_cast<PeerRecord*>(gCurrentPeer->data)->slot
                                              : -1;
}

int GetPeerPing(void* peer)
{
    Hold hold;
    if (!gServer || !IsOurConnectedPeer(peer)) return 0;
    return static_cast<int>(static_cast<ENetPeer*>(peer)->roundTripTime);
}

int GetServerPing()
{
    Hold hold;
    return gServerPeer ? static_cast<int>(gServerPeer->roundTripTime) : 0;
}

char const* GetLocalIP()
{
    Hold hold;
    if (gLocalIP[0]) return gLocalIP;
    char name[256] = "";
    // One byte is held back so the zeroed buffer stays terminated even if the name fills it.
    if (gethostname(name, sizeof(name) - 1) != 0) return "(Failed to get IP)";
    addrinfo hints{};
    // IPv4 only, which the cast to sockaddr_in below relies on.
    hints.ai_family = AF_INET;
    addrinfo* found = nullptr;
    if (getaddrinfo(name, nullptr, &hints, &found) != 0 || !found) return "(Failed to get IP)";
    ENetAddress address{};
    address.host = reinterpret_cast<sockaddr_in*>(found->ai_addr)->sin_addr.s_addr;
    freeaddrinfo(found);
    if (enet_address_get_host_ip(&address, gLocalIP, sizeof(gLocalIP)) != 0)
    {
        // An empty text marks the address as not yet known, so the next call tries again.
        gLocalIP[0] = 0;
        return "(Failed to get IP)";
    }
    return gLocalIP;
}

char const* GetError()
{
    // Points at the shared buffer, which the next failure overwrites. Success does not clear it,
    // so the text means something only right after a call has failed.
    return gError;
}

}  // namespace Socket_Core
