// The request builders of the ZComm client: each makes a query to the default endpoint, fills
// its URL (and for uploads its body), sends it and returns it.
#include <string>

#include "engine/zarn_string_std.h"
#include "online/zcomm.h"

namespace ZComm
{

namespace
{

// Turns typed arguments into request URLs under the default endpoint and sends them at once.
// Nearly every builder formats a path and hands it to Build, which fills a new query, sends it and
// returns it; text goes through Encoded, 64-bit numbers through Decimal and id arrays through
// IdList. Only the level upload with a preview assembles its queries by hand, because it links two
// of them into a chain that PZUploadCallback controls. A query can already be finished when its
// builder returns.
String Encoded(String const& text)
{
    // An unset string becomes an empty one, so its key stays in the URL with an empty value and
    // the %s in Sprintf gets valid text.
    return text.IsUnset() ? String("") : text.GetURLEncode();
}

// Steps 1 to 3 and 5 of every builder: a new query from this origin to the endpoint's path,
// optionally with a copy of a body, sent at once.
QueryRef Build(QueryOrigin origin, String const& path, void* userData, IOBuffer* body = nullptr)
{
    QueryRef query = NewQuery();
    // All fields are filled before the send, because the send can finish the query before it
    // returns. With no hook installed the placeholder host makes that the normal case, so an
    // onFinished set on the returned query comes too late; poll done instead, for example with
    // FireAndForget.
    query->userData = userData;
    query->origin = origin;
    query->url = DefaultEndpoint() + path;
    // The body is copied, so the caller may change or free its buffer after the call. An empty
    // body leaves the upload empty, and the query then counts as a download.
    if (body && body->GetLength() > 0) query->upload.Copy(body->GetData(), body->GetLength());
    ZCCompatibleSend(query);
    return query;
}

// A long long in decimal, sign included.
std::string Decimal(long long value)
{
    // Goes into Sprintf as %s text, so a 64-bit filter is not cut to the int that %d reads.
    return std::to_string(value);
}

// The ids in decimal joined by ",".
String IdList(Array<int>& ids)
{
    std::string list;
    // The ids 3, 5 and 9 give "3,5,9", and an empty array gives an empty list, so the URL then
    // ends in "ids=". Duplicates and order are kept.
    for (int i = 0; i < ids.Size(); i++)
    {
        if (i > 0) list += ",";
        list += std::to_string(ids[i]);
    }
    return FromStdString(list);
}

}  // namespace

QueryRef LevelSharing_GetTags(void* userData)
{
    return Build(OriginOf(&LevelSharing_GetTags), String("gettags.jsp"), userData);
}

QueryRef LevelSharing_Login(String, String, void* userData)
{
    // A parameter without a name, here and in the builders below, is accepted but does not enter
    // the request.
    return Build(OriginOf(&LevelSharing_Login), String("login.jsp"), userData);
}

QueryRef LevelSharing_Hello(String username, String password, String, void* userData)
{
    // The temporary strings from Encoded live until the whole Build call ends, so the c() pointers
    // are valid while Sprintf reads them. Storing such a pointer in a variable first would leave
    // it dangling.
    return Build(
        OriginOf(&LevelSharing_Hello),
        Sprintf("hello.jsp?username=%s&password=%s", Encoded(username).c(), Encoded(password).c()),
        userData);
}

QueryRef ClearCommand(String, String, void* userData)
{
    return Build(OriginOf(&ClearCommand), String("clearcommand.jsp"), userData);
}

QueryRef LevelSharing_GetLevels(int, int, long long, void* userData)
{
    return Build(OriginOf(&LevelSharing_GetLevels), String("getlevels.jsp"), userData);
}

QueryRef LevelSharing_GetNewLevels(String since, int start, int count, long long filter,
                                   void* userData)
{
    // "filter" comes from the caller and "ignore" from the module setting. The setting is read
    // when the URL is built, so a later SetIgnoreFilter does not change this query.
    // GetIgnoreFilter takes and releases the client lock before the send takes it again.
    return Build(OriginOf(&LevelSharing_GetNewLevels),
                 Sprintf("getnewlevels.jsp?since=%s&start=%d&count=%d&filter=%s&ignore=%s",
                         Encoded(since).c(), start, count, Decimal(filter).c_str(),
                         Decimal(GetIgnoreFilter()).c_str()),
                 userData);
}

QueryRef LevelSharing_GetHotLevels(int start, int count, long long filter, void* userData)
{
    // start and count go out as given, with no range check, so a negative value reaches the URL
    // with its sign.
    return Build(OriginOf(&LevelSharing_GetHotLevels),
                 Sprintf("gethotlevels.jsp?start=%d&count=%d&filter=%s&ignore=%s", start, count,
                         Decimal(filter).c_str(), Decimal(GetIgnoreFilter()).c_str()),
                 userData);
}

QueryRef LevelSharing_GetStarLevels(int start, int count, long long filter, void* userData)
{
    return Build(OriginOf(&LevelSharing_GetStarLevels),
                 Sprintf("getstarlevels.jsp?start=%d&count=%d&filter=%s&ignore=%s", start, count,
                         Decimal(filter).c_str(), Decimal(GetIgnoreFilter()).c_str()),
                 userData);
}

QueryRef LevelSharing_GetRandomLevels(int start, int count, long long filter, void* userData)
{
    return Build(OriginOf(&LevelSharing_GetRandomLevels),
                 Sprintf("getrandomlevels.jsp?start=%d&count=%d&filter=%s&ignore=%s", start, count,
                         Decimal(filter).c_str(), Decimal(GetIgnoreFilter()).c_str()),
                 userData);
}

QueryRef LevelSharing_SearchLevels(String name, String author, bool newest, int start, int count,
                                   long long filter, void* userData)
{
    // Every key is always present: an unset name and author with newest true begin the query text
    // with "name=&author=&newest=1".
    return Build(
        OriginOf(&LevelSharing_SearchLevels),
        Sprintf(
            "searchlevels.jsp?name=%s&author=%s&newest=%d&start=%d&count=%d&filter=%s&ignore=%s",
            Encoded(name).c(), Encoded(author).c(), newest ? 1 : 0, start, count,
            Decimal(filter).c_str(), Decimal(GetIgnoreFilter()).c_str()),
        userData);
}

QueryRef LevelSharing_GetComments(int id, void* userData)
{
    return Build(OriginOf(&LevelSharing_GetComments), Sprintf("getcomments.jsp?id=%d", id),
                 userData);
}

QueryRef LevelSharing_DownloadLevel(int id, void* userData)
{
    return Build(OriginOf(&LevelSharing_DownloadLevel), Sprintf("downloadlevel.jsp?id=%d", id),
                 userData);
}

QueryRef LevelSharing_DownloadLevelInfo(int id, void* userData)
{
    return Build(OriginOf(&LevelSharing_DownloadLevelInfo),
                 Sprintf("downloadlevelinfo.jsp?id=%d", id), userData);
}

QueryRef LevelSharing_DownloadLevelPreview(int id, void* userData)
{
    return Build(OriginOf(&LevelSharing_DownloadLevelPreview),
                 Sprintf("downloadlevelpreview.jsp?id=%d", id), userData);
}

bool PZUploadCallback(ZarnworksQuery* levelUpload, ZarnworksQuery*)
{
    // The answer must be exactly two bytes long: "ok" passes, while "OK" followed by a line break
    // has three and is refused. The empty answer of a request that was not sent is refused too, so
    // the preview is then marked finished without being sent. The length test also keeps the
    // two-byte read inside the buffer.
    if (!levelUpload) return false;
    IOBuffer& answer = levelUpload->response;
    return answer.GetLength() == 2 &&
           FromStdString(std::string(answer.GetData(), 2)).CompareI("OK") == 0;
}

QueryRef LevelSharing_UploadLevel(String, String, String, long long, IOBuffer& level,
                                  IOBuffer& preview, String, void* userData)
{
    QueryOrigin const origin = OriginOf(&LevelSharing_UploadLevel);
    // Build cannot be used here because it sends at once, and the chain has to be complete before
    // the first send.
    QueryRef query = NewQuery();
    query->userData = userData;
    query->origin = origin;
    query->url = DefaultEndpoint() + "uploadlevel.jsp";
    if (level.GetLength() > 0) query->upload.Copy(level.GetData(), level.GetLength());
    QueryRef second = NewQuery();
    second->userData = userData;
    // Both queries carry the same origin and userData, so a callback that sees either one has to
    // tell them apart by URL or by position in the chain.
    second->origin = origin;
    second->url = DefaultEndpoint() + "uploadlevelpreview.jsp";
    if (preview.GetLength() > 0) second->upload.Copy(preview.GetData(), preview.GetLength());
    // The first query owns the second through next. The caller gets only the first, reads the
    // preview's state through next, and gets the progress of both from Progress().
    query->next = second;
    query->chainCallback = PZUploadCallback;
    ZCCompatibleSend(query);
    return query;
}

QueryRef LevelSharing_UploadLevelNoPreview(String, String, String, long long, IOBuffer& level,
                                           String, void* userData)
{
    // The origin is that of LevelSharing_UploadLevel, so a comparison by origin treats both kinds
    // of upload alike.
    return Build(OriginOf(&LevelSharing_UploadLevel), String("uploadlevelnopreview.jsp"), userData,
                 &level);
}

QueryRef LevelSharing_Publish(String name, long long tags, int replaces, String level,
                              String recording, void* userData)
{
    // The mask keeps the low 31 bits of tags, so the value fits an int and is never negative:
    // 0x80000005 is sent as 5. Tags from bit 31 upwards are lost on this route.
    return Build(OriginOf(&LevelSharing_Publish),
                 Sprintf("publishlevel.jsp?name=%s&tags=%d&replaces=%d&level=%s&recording=%s",
                         Encoded(name).c(), static_cast<int>(tags & 0x7fffffff), replaces,
                         Encoded(level).c(), Encoded(recording).c()),
                 userData);
}

QueryRef LevelSharing_PlayedLevel(int id, void* userData)
{
    return Build(OriginOf(&LevelSharing_PlayedLevel), Sprintf("playedlevel.jsp?id=%d", id),
                 userData);
}

QueryRef LevelSharing_WonLevel(int id, void* userData)
{
    return Build(OriginOf(&LevelSharing_WonLevel), Sprintf("wonlevel.jsp?id=%d", id), userData);
}

QueryRef LevelSharing_GetLocalStats(String, String, Array<int>& ids, void* userData)
{
    // The list holds only digits, minus signs and commas, so it is added without encoding.
    return Build(OriginOf(&LevelSharing_GetLocalStats),
                 String("getlocalstats.jsp?ids=") + IdList(ids), userData);
}

QueryRef LevelSharing_GetLevelStats(Array<int>& ids, void* userData)
{
    return Build(OriginOf(&LevelSharing_GetLevelStats),
                 String("getlevelstats.jsp?ids=") + IdList(ids), userData);
}

QueryRef LevelSharing_Vote(int id, int vote, void* userData)
{
    return Build(OriginOf(&LevelSharing_Vote), Sprintf("vote.jsp?id=%d&vote=%d", id, vote),
                 userData);
}

QueryRef LevelSharing_Comment(String, String, int id, String comment, void* userData)
{
    // Encoding keeps the text in one parameter: a raw "a&b=c" would end the comment at "a" and add
    // a parameter "b".
    return Build(OriginOf(&LevelSharing_Comment),
                 Sprintf("comment.jsp?id=%d&comment=%s", id, Encoded(comment).c()), userData);
}

QueryRef LevelSharing_DeleteLevel(String, String, int id, void* userData)
{
    return Build(OriginOf(&LevelSharing_DeleteLevel), Sprintf("deletelevel.jsp?id=%d", id),
                 userData);
}

QueryRef LevelSharing_Recover(String username, void* userData)
{
    return Build(OriginOf(&LevelSharing_Recover),
                 Sprintf("recoveraccount.jsp?username=%s", Encoded(username).c()), userData);
}

QueryRef LevelSharing_SendActivation(String, void* userData)
{
    return Build(OriginOf(&LevelSharing_SendActivation), String("sendactivation.jsp"), userData);
}

QueryRef LevelSharing_CreateAccount(String username, String password, String email, bool claim,
                                    void* userData)
{
    return Build(
        OriginOf(&LevelSharing_CreateAccount),
        Sprintf("createaccount.jsp?username=%s&password=%s&email=%s&claim=%d",
                Encoded(username).c(), Encoded(password).c(), Encoded(email).c(), claim ? 1 : 0),
        userData);
}

QueryRef LevelSharing_Serve(String, String, String request, String extra, void* userData)
{
    // extra is appended as it stands and must bring its own "&" and encoding: request "list" with
    // extra "&page=2" gives "serve.jsp?request=list&page=2". Encoding it here would turn its
    // separators into part of the request value.
    return Build(
        OriginOf(&LevelSharing_Serve),
        Sprintf("serve.jsp?request=%s%s", Encoded(request).c(), extra.IsUnset() ? "" : extra.c()),
        userData);
}

QueryRef SendSecretCode(String, void* userData)
{
    return Build(OriginOf(&SendSecretCode), String("sendsecretcode.jsp"), userData);
}

QueryRef LevelSharing_Boost(String, String, int, char, String, void* userData)
{
    return Build(OriginOf(&LevelSharing_Boost), String("boostlevel.jsp"), userData);
}

QueryRef GetGUID(String, void* userData)
{
    return Build(OriginOf(&GetGUID), String("getguid.jsp"), userData);
}

QueryRef LevelSharing_ReportAbuse(int id, String reason, void* userData)
{
    return Build(OriginOf(&LevelSharing_ReportAbuse),
                 Sprintf("reportabuse.jsp?id=%d&reason=%s", id, Encoded(reason).c()), userData);
}

QueryRef Log(String, void* userData)
{
    return Build(OriginOf(&Log), String("log.jsp"), userData);
}

QueryRef SendData(IOBuffer& data, String, String, void* userData)
{
    // An empty buffer makes this a plain download of the same path, since Build then attaches no
    // body.
    return Build(OriginOf(&SendData), String("senddata.jsp"), userData, &data);
}

QueryRef ReportDeviceID(String, void* userData)
{
    return Build(OriginOf(&ReportDeviceID), String("reportdeviceid.jsp"), userData);
}

}  // namespace ZComm
