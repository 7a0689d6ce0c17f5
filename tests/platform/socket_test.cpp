// The socket core against real peers on the loopback address: the core's server and client in
// this process, and raw enet clients made by the test for a client beyond the allowed count and
// for a peer that vanishes in the middle of a message. The server is pumped by a thread of its
// own, as a program serving clients would.
#include <arpa/inet.h>
#include <enet/enet.h>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <functional>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "platform/os_socket.h"

namespace
{

using Clock = std::chrono::steady_clock;
constexpr auto kPatience = std::chrono::seconds(20);  // a safety limit, never a speed goal

// A UDP port on 127.0.0.1 that was free a moment ago.
int FreeUdpPort()
{
    int s = socket(AF_INET, SOCK_DGRAM, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    bind(s, reinterpret_cast<sockaddr*>(&address), sizeof(address));
    socklen_t size = sizeof(address);
    getsockname(s, reinterpret_cast<sockaddr*>(&address), &size);
    close(s);
    return ntohs(address.sin_port);
}

// Waits until the test holds, or the safety limit passes.
bool Eventually(std::function<bool()> const& test)
{
    auto const end = Clock::now() + kPatience;
    while (Clock::now() < end)
    {
        if (test()) return true;
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    return test();
}

struct ServerEvent
{
    int kind;
    std::string bytes;
    int guid;
    int slot;
};

// Pumps the core's server on a thread; every message is copied before the next pump and, when
// echo is set, answered with "re:" and the message through Reply.
class ServerPump
{
public:
    explicit ServerPump(bool echo) : mEcho(echo), mThread([this] { Run(); }) {}
    ~ServerPump()
    {
        mStop = true;
        mThread.join();
    }
    std::vector<ServerEvent> Events()
    {
        std::lock_guard<std::mutex> hold(mMutex);
        return mEvents;
    }
    int Count(int kind)
    {
        int n = 0;
        for (ServerEvent const& e : Events()) n += e.kind == kind;
        return n;
    }
    bool Received(std::string const& bytes)
    {
        for (ServerEvent const& e : Events())
            if (e.kind == Socket_Core::kMessage && e.bytes == bytes) return true;
        return false;
    }

private:
    void Run()
    {
        while (!mStop)
        {
            char* data = nullptr;
            int length = 0;
            int kind = Socket_Core::PumpServer(&data, &length);
            if (kind == Socket_Core::kNothing)
            {
                std::this_thread::sleep_for(std::chrono::milliseconds(1));
                continue;
            }
            ServerEvent e{kind, std::string(data ? data : "", static_cast<size_t>(length)),
                          Socket_Core::GetCurrentClientGUID(), Socket_Core::GetCurrentClientSlot()};
            if (kind == Socket_Core::kMessage && mEcho && length < 1000)
            {
                std::string answer = "re:" + e.bytes;
                Socket_Core::Reply(answer.data(), static_cast<int>(answer.size()), true);
            }
            std::lock_guard<std::mutex> hold(mMutex);
            mEvents.push_back(e);
        }
    }
    bool mEcho;
    std::atomic<bool> mStop{false};
    std::mutex mMutex;
    std::vector<ServerEvent> mEvents;
    std::thread mThread;
};

// Pumps the core's client until a message with these bytes arrives (true) or the limit passes.
bool ClientReceives(std::string const& wanted)
{
    return Eventually([&] {
        char* data = nullptr;
        int length = 0;
        while (int kind = Socket_Core::PumpClient(&data, &length))
            if (kind == Socket_Core::kMessage && std::string(data, length) == wanted) return true;
        return false;
    });
}

// A raw enet client of the test connecting to the port: true when the connection came within
// `waits` waits of 100 ms.
bool RawConnect(ENetHost* host, int port, int waits, ENetPeer** peer)
{
    ENetAddress address{};
    enet_address_set_host_ip(&address, "127.0.0.1");
    address.port = static_cast<enet_uint16>(port);
    *peer = enet_host_connect(host, &address, 2, 0);
    if (!*peer) return false;
    ENetEvent event;
    for (int i = 0; i < waits; i++)
        if (enet_host_service(host, &event, 100) > 0 && event.type == ENET_EVENT_TYPE_CONNECT)
            return true;
    return false;
}

void SendText(std::string const& text, bool reliable)
{
    Socket_Core::Send(const_cast<char*>(text.data()), static_cast<int>(text.size()), reliable);
}

class SocketTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        port = FreeUdpPort();
        ASSERT_TRUE(Socket_Core::StartServer(port, clients, "127.0.0.1"))
            << Socket_Core::GetError();
    }
    void TearDown() override
    {
        pump.reset();
        Socket_Core::Shutdown();
    }
    void StartPumpAndClient(bool echo)
    {
        pump = std::make_unique<ServerPump>(echo);
        ASSERT_TRUE(Socket_Core::StartClient("127.0.0.1", port)) << Socket_Core::GetError();
        ASSERT_TRUE(Eventually([&] { return pump->Count(Socket_Core::kConnection) == 1; }));
    }
    int port = 0;
    int clients = 2;
    std::unique_ptr<ServerPump> pump;
};

TEST_F(SocketTest, ClientAndServerTalkBothWaysAndPartCleanly)
{
    ASSERT_NO_FATAL_FAILURE(StartPumpAndClient(true));
    ServerEvent connected = pump->Events()[0];
    EXPECT_GE(connected.guid, 1);
    EXPECT_EQ(connected.slot, 0);
    EXPECT_TRUE(Socket_Core::IsServerConnected());
    EXPECT_TRUE(Socket_Core::IsClientConnected());
    EXPECT_EQ(Socket_Core::GetConnectedClientCount(), 2);
    EXPECT_EQ(Socket_Core::GetConnectedClientGUID(0), connected.guid);
    EXPECT_EQ(Socket_Core::GetConnectedClientSlot(0), 0);
    EXPECT_EQ(Socket_Core::GetConnectedClientPeer(1), nullptr);
    EXPECT_EQ(Socket_Core::GetConnectedClientGUID(1), 0);
    EXPECT_EQ(Socket_Core::GetConnectedClientGUID(9), 0);
    void* peer = Socket_Core::GetConnectedClientPeer(0);
    ASSERT_NE(peer, nullptr);

    // Client to server, both kinds; the server replies to each.
    SendText("hello", true);
    EXPECT_TRUE(ClientReceives("re:hello"));
    SendText("quick", false);
    EXPECT_TRUE(ClientReceives("re:quick"));
    EXPECT_TRUE(pump->Received("hello"));
    EXPECT_TRUE(pump->Received("quick"));

    // Server to client by every road.
    std::string text = "to all";
    Socket_Core::Broadcast(text.data(), static_cast<int>(text.size()), true);
    EXPECT_TRUE(ClientReceives("to all"));
    text = "to slot";
    Socket_Core::Send(0, text.data(), static_cast<int>(text.size()), true);
    EXPECT_TRUE(ClientReceives("to slot"));
    text = "to peer";
    Socket_Core::Send(peer, text.data(), static_cast<int>(text.size()), false);
    EXPECT_TRUE(ClientReceives("to peer"));
    Array<int> slots;
    for (int s : {1, 0, 7, -1}) slots.Add(s);
    text = "to slots";
    Socket_Core::Send(slots, text.data(), static_cast<int>(text.size()), true);
    EXPECT_TRUE(ClientReceives("to slots"));
    int stranger = 0;
    Array<void*> peers;
    peers.Add(&stranger);  // not a peer of this server: skipped, never touched
    peers.Add(peer);
    text = "to peers";
    Socket_Core::Send(peers, text.data(), static_cast<int>(text.size()), true);
    EXPECT_TRUE(ClientReceives("to peers"));

    EXPECT_GT(Socket_Core::GetPeerPing(peer), 0);
    EXPECT_EQ(Socket_Core::GetPeerPing(&stranger), 0);
    EXPECT_GT(Socket_Core::GetServerPing(), 0);

    // A received message stays valid until the next pump of the same side.
    text = "kept";
    Socket_Core::Send(0, text.data(), static_cast<int>(text.size()), true);
    char* data = nullptr;
    int length = 0;
    ASSERT_TRUE(Eventually([&] { return Socket_Core::PumpClient(&data, &length) == 1; }));
    std::string const first(data, length);
    // The server side pumps and sends meanwhile; the client's message is untouched.
    int const serverEvents = static_cast<int>(pump->Events().size());
    text = "meanwhile";
    Socket_Core::Broadcast(text.data(), static_cast<int>(text.size()), true);
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    EXPECT_EQ(std::string(data, length), first);
    EXPECT_EQ(first, "kept");
    EXPECT_TRUE(ClientReceives("meanwhile"));
    EXPECT_EQ(static_cast<int>(pump->Events().size()), serverEvents);

    Socket_Core::StopClient();
    EXPECT_FALSE(Socket_Core::IsClientConnected());
    ASSERT_TRUE(Eventually([&] { return pump->Count(Socket_Core::kConnection) == 2; }));
    EXPECT_EQ(Socket_Core::GetConnectedClientPeer(0), nullptr);
    EXPECT_EQ(Socket_Core::GetConnectedClientGUID(0), 0);
}

TEST_F(SocketTest, AClientBeyondTheAllowedCountGetsNoSlot)
{
    Socket_Core::StopServer();
    ASSERT_TRUE(Socket_Core::StartServer(port, 1, "127.0.0.1"));
    ASSERT_NO_FATAL_FAILURE(StartPumpAndClient(false));

    ENetHost* extra = enet_host_create(nullptr, 1, 2, 0, 0);
    ASSERT_NE(extra, nullptr);
    ENetPeer* peer = nullptr;
    EXPECT_FALSE(RawConnect(extra, port, 20, &peer));
    ASSERT_NE(peer, nullptr);
    enet_peer_reset(peer);
    enet_host_destroy(extra);

    EXPECT_EQ(pump->Count(Socket_Core::kConnection), 1);
    EXPECT_EQ(Socket_Core::GetConnectedClientCount(), 1);
    EXPECT_NE(Socket_Core::GetConnectedClientPeer(0), nullptr);
    EXPECT_EQ(Socket_Core::GetConnectedClientPeer(1), nullptr);
}

TEST_F(SocketTest, AnOversizedMessageIsRefusedAndTheLinkGoesOn)
{
    ASSERT_NO_FATAL_FAILURE(StartPumpAndClient(true));
    std::vector<char> huge(static_cast<size_t>(Socket_Core::kMaxMessage) + 1, 'x');
    Socket_Core::Send(huge.data(), static_cast<int>(huge.size()), true);
    EXPECT_NE(std::string(Socket_Core::GetError()).find("refused"), std::string::npos);
    Socket_Core::Send(nullptr, 10, true);
    Socket_Core::Send(huge.data(), -5, false);
    SendText("after", true);
    EXPECT_TRUE(ClientReceives("re:after"));
    for (ServerEvent const& e : pump->Events()) EXPECT_LT(e.bytes.size(), 100u);
}

TEST_F(SocketTest, APeerThatVanishesMidMessageLosesNothingDelivered)
{
    ASSERT_NO_FATAL_FAILURE(StartPumpAndClient(true));
    ENetHost* rogue = enet_host_create(nullptr, 1, 2, 0, 0);
    ASSERT_NE(rogue, nullptr);
    ENetPeer* peer = nullptr;
    ASSERT_TRUE(RawConnect(rogue, port, 100, &peer));
    std::string before = "before";
    enet_peer_send(peer, 0,
                   enet_packet_create(before.data(), before.size(), ENET_PACKET_FLAG_RELIABLE));
    enet_host_flush(rogue);
    ASSERT_TRUE(Eventually([&] { return pump->Received("before"); }));

    // A large message: its first fragments go out, then the peer is gone without a word.
    std::vector<char> big(4 * 1024 * 1024, 'y');
    enet_peer_send(peer, 0, enet_packet_create(big.data(), big.size(), ENET_PACKET_FLAG_RELIABLE));
    enet_host_flush(rogue);
    enet_host_destroy(rogue);

    // The server goes on serving its other client, and never reports the broken message.
    for (int i = 0; i < 5; i++)
    {
        std::string text = "still " + std::to_string(i);
        SendText(text, true);
        EXPECT_TRUE(ClientReceives("re:" + text));
    }
    EXPECT_TRUE(pump->Received("before"));
    for (ServerEvent const& e : pump->Events()) EXPECT_LT(e.bytes.size(), 100u);
}

// Services a raw client's host for a while and returns the messages it received.
std::vector<std::string> RawReceive(ENetHost* host, int waits)
{
    std::vector<std::string> got;
    ENetEvent event;
    for (int i = 0; i < waits; i++)
    {
        while (enet_host_service(host, &event, 20) > 0)
        {
            if (event.type != ENET_EVENT_TYPE_RECEIVE) continue;
            got.emplace_back(reinterpret_cast<char*>(event.packet->data), event.packet->dataLength);
            enet_packet_destroy(event.packet);
        }
    }
    return got;
}

void RawSend(ENetHost* host, ENetPeer* peer, std::string const& text)
{
    enet_peer_send(peer, 0,
                   enet_packet_create(text.data(), text.size(), ENET_PACKET_FLAG_RELIABLE));
    enet_host_flush(host);
}

// The reply peer is the client of the last message only while it stays: once it leaves, a
// reply goes nowhere, also when the next client takes over its place in the host.
TEST_F(SocketTest, AReplyAfterItsClientLeftGoesNowhere)
{
    Socket_Core::StopServer();
    ASSERT_TRUE(Socket_Core::StartServer(port, 1, "127.0.0.1"));
    pump = std::make_unique<ServerPump>(false);

    ENetHost* first = enet_host_create(nullptr, 1, 2, 0, 0);
    ASSERT_NE(first, nullptr);
    ENetPeer* firstPeer = nullptr;
    ASSERT_TRUE(RawConnect(first, port, 100, &firstPeer));
    RawSend(first, firstPeer, "from the first");
    ASSERT_TRUE(Eventually([&] { return pump->Received("from the first"); }));
    enet_peer_disconnect_now(firstPeer, 0);
    enet_host_flush(first);
    enet_host_destroy(first);
    ASSERT_TRUE(Eventually([&] { return pump->Count(Socket_Core::kConnection) == 2; }));

    ENetHost* second = enet_host_create(nullptr, 1, 2, 0, 0);
    ASSERT_NE(second, nullptr);
    ENetPeer* secondPeer = nullptr;
    ASSERT_TRUE(RawConnect(second, port, 100, &secondPeer));
    enet_host_flush(second);  // the acknowledgement that completes the connection
    ASSERT_TRUE(Eventually([&] { return pump->Count(Socket_Core::kConnection) == 3; }));
    std::string stale = "meant for the first";
    Socket_Core::Reply(stale.data(), static_cast<int>(stale.size()), true);
    EXPECT_EQ(RawReceive(second, 10), std::vector<std::string>{});

    // Its own message makes it the reply peer.
    RawSend(second, secondPeer, "from the second");
    ASSERT_TRUE(Eventually([&] { return pump->Received("from the second"); }));
    std::string answer = "for the second";
    Socket_Core::Reply(answer.data(), static_cast<int>(answer.size()), true);
    EXPECT_EQ(RawReceive(second, 10), std::vector<std::string>{answer});
    enet_peer_reset(secondPeer);
    enet_host_destroy(second);
}

TEST_F(SocketTest, PumpsAndSendsFromSeveralThreadsAtOnce)
{
    clients = 2;
    ASSERT_NO_FATAL_FAILURE(StartPumpAndClient(false));
    constexpr int kEach = 150;
    std::atomic<int> clientGot{0};
    auto sender = [](char tag) {
        for (int i = 0; i < kEach; i++) SendText(std::string(1, tag) + std::to_string(i), true);
    };
    std::thread a(sender, 'a');
    std::thread b(sender, 'b');
    std::thread broadcaster([] {
        for (int i = 0; i < kEach; i++)
        {
            std::string text = "c" + std::to_string(i);
            Socket_Core::Broadcast(text.data(), static_cast<int>(text.size()), true);
        }
    });
    std::thread reader([&] {
        auto const end = Clock::now() + kPatience;
        while (clientGot < kEach && Clock::now() < end)
        {
            char* data = nullptr;
            int length = 0;
            if (Socket_Core::PumpClient(&data, &length) == 1 && length > 0 && data[0] == 'c')
                clientGot++;
            else
                std::this_thread::sleep_for(std::chrono::microseconds(200));
        }
    });
    a.join();
    b.join();
    broadcaster.join();
    reader.join();
    EXPECT_EQ(clientGot.load(), kEach);
    // The client's outgoing queue goes out with its pumps.
    EXPECT_TRUE(Eventually([&] {
        char* data = nullptr;
        int length = 0;
        Socket_Core::PumpClient(&data, &length);
        return pump->Count(Socket_Core::kMessage) == 2 * kEach;
    }));
}

}  // namespace
