// The web menu host on WebKitGTK 4.1.
#include "webmenu/page_engine/webmenu_gtk.h"

#include <gtk/gtk.h>
#include <gdk/gdkx.h>
#include <libsoup/soup.h>
#include <webkit2/webkit2.h>

#include <algorithm>
#include <cstring>

#include "app/zarn_app.h"
#include "engine/zarn_files.h"
#include "engine/zarn_gamelog.h"
#include "engine/zarn_json.h"
#include "webmenu/webmenu_scheme.h"

namespace
{
// The isolated world that holds the message handler; only the top frame gets its script.
char const kWorld[] = "vzd-bridge";

// In the handler's world: pass the page's texts on, only from the top frame of a vzd://app
// document; and tell the host when a change of the document may have left something behind in
// the page's picture (see RemakePictureWhenDue): while the page lets the game show through it
// (its body has the class over-level; an opaque page covers all it painted before), a change
// that took something away (a node with content, a class, a style, the body's classes), unless
// it answers a new size of the view (the page's own resize handlers). What is only added (new
// nodes, a class such as the focus's) covers what was there and needs nothing.
char const kRelayScript[] =
    "(function(){"
    "if(window.top!==window)return;"
    "document.addEventListener('vzd-post',function(e){"
    "if(location.protocol!=='vzd:'||location.host!=='app')return;"
    "var m=e.detail;if(typeof m!=='string')return;"
    "window.webkit.messageHandlers.vzd.postMessage(m);},true);"
    "var sizing=false;"
    "window.addEventListener('resize',function(){sizing=true;"
    "setTimeout(function(){sizing=false;},0);},true);"
    "function reveals(r){"
    "if(r.type==='childList'){"
    "for(var i=0;i<r.removedNodes.length;i++){var n=r.removedNodes[i];"
    "if(n.nodeType===3?/\\S/.test(n.data):n.nodeType===1&&(n.hasChildNodes()||"
    "n.hasAttribute('class')||n.hasAttribute('style')))return true;}"
    "return false;}"
    "if(r.attributeName!=='class'||r.target===document.body)return true;"
    "var now=r.target.classList;"
    "return(r.oldValue||'').split(/\\s+/).some(function(c){return c&&!now.contains(c);});}"
    "new MutationObserver(function(records){"
    "if(sizing||!document.body||!document.body.classList.contains('over-level'))return;"
    "if(records.some(reveals))window.webkit.messageHandlers.vzdchanged.postMessage('');})"
    ".observe(document,{childList:true,subtree:true,attributes:true,attributeOldValue:true});"
    "})();";

// In the page's world of the top frame: what the page calls, and where typed text goes in.
// Text comes through a script (vzdTypeText) while keys come as events, which WebKit hands on
// one at a time: a text carries the number of key presses sent before it and waits until the
// page has seen that many keydowns (and their default actions, such as a Backspace's), so
// that keys and text reach the page in the order they were typed. The page's own vzdText
// takes the text when it has one; else it goes into the focused text field.
char const kPageScript[] =
    "(function(){"
    "if(window.top!==window)return;"
    "var post=function(m){if(typeof m!=='string')return;"
    "document.dispatchEvent(new CustomEvent('vzd-post',{detail:m}));};"
    "var handlers=Object.freeze({vzd:Object.freeze({postMessage:post})});"
    "try{Object.defineProperty(window,'webkit',{value:Object.freeze({messageHandlers:handlers}),"
    "configurable:false,writable:false});}catch(e){}"
    "var seen=0,waiting=[];"
    "var type=function(t){if(typeof window.vzdText==='function'){window.vzdText(t);return;}"
    "var e=document.activeElement;"
    "if(e&&(e.isContentEditable||e.tagName==='INPUT'||e.tagName==='TEXTAREA'))"
    "document.execCommand('insertText',false,t);};"
    "var flush=function(){while(waiting.length&&waiting[0][0]<=seen)type(waiting.shift()[1]);};"
    "window.addEventListener('keydown',function(){seen++;if(waiting.length)setTimeout(flush,0);},"
    "true);"
    "try{Object.defineProperty(window,'vzdTypeText',{value:function(mark,t){"
    "if(typeof t!=='string')return;waiting.push([mark,t]);flush();},"
    "configurable:false,writable:false});}catch(e){}"
    "})();";

// The file chooser's least size, in pixels (width, height).
constexpr int kChooserLeast[2] = {640, 440};

// How long the page has painted nothing before its picture is made anew after a change, and how
// long that waits at most for a page that keeps painting.
constexpr int64_t kRemakeQuietUs = 80000;
constexpr int64_t kRemakeLongestWaitUs = 300000;
// How long a remaking of the picture waits for the page's answers at most.
constexpr int64_t kRemakeLongestUs = 2000000;

// How long a shown page's first picture waits for the page to paint before the window's
// picture is taken as it is.
constexpr int64_t kFirstPaintWaitUs = 150000;

bool StartsWith(char const* text, char const* prefix)
{
    return text && strncmp(text, prefix, strlen(prefix)) == 0;
}

}  // namespace

struct WebKitMenuHost::Gtk
{
    GtkWidget* window = nullptr;
    WebKitWebView* view = nullptr;
    WebKitWebContext* context = nullptr;
    WebKitUserContentManager* content = nullptr;
    // The file chooser of a file input while it is open, and the page's request it answers.
    GtkWidget* chooser = nullptr;
    WebKitFileChooserRequest* chooserRequest = nullptr;
    WebKitWebView* ViewOrNull() { return view; }
};

struct GtkCallbacks
{
    // The page's quit choice calls window.close(): the player leaves the game.
    static void Close(WebKitWebView*, gpointer)
    {
        if (gAppPtr) gAppPtr->Quit();
    }

    static void Scheme(WebKitURISchemeRequest* request, gpointer data)
    {
        auto* host = static_cast<WebKitMenuHost*>(data);
        char const* raw = webkit_uri_scheme_request_get_path(request);
        char* decoded = raw ? g_uri_unescape_string(raw, nullptr) : g_strdup("");
        WebMenuSchemeAnswer answer;
        std::string folder =
            host->mOptions.folder.empty() ? WebMenuFilesFolder() : host->mOptions.folder;
        if (decoded)
            answer = WebMenuServe(folder, decoded);
        else
            answer.contentType = WebMenuContentType(raw ? raw : "");
        g_free(decoded);
        GBytes* bytes = g_bytes_new(answer.body.data(), answer.body.size());
        GInputStream* stream = g_memory_input_stream_new_from_bytes(bytes);
        WebKitURISchemeResponse* response =
            webkit_uri_scheme_response_new(stream, (gint64)answer.body.size());
        webkit_uri_scheme_response_set_status(response, answer.status,
                                              answer.status == 200 ? "OK" : "Not Found");
        webkit_uri_scheme_response_set_content_type(response, answer.contentType.c_str());
        // One header, the content type (also on a 404); no caching rule, no ranges.
        SoupMessageHeaders* headers = soup_message_headers_new(SOUP_MESSAGE_HEADERS_RESPONSE);
        soup_message_headers_append(headers, "Content-Type", answer.contentType.c_str());
        webkit_uri_scheme_response_set_http_headers(response, headers);
        webkit_uri_scheme_request_finish_with_response(request, response);
        g_object_unref(response);
        g_object_unref(stream);
        g_bytes_unref(bytes);
    }

    static void Message(WebKitUserContentManager*, WebKitJavascriptResult* result, gpointer data)
    {
        auto* host = static_cast<WebKitMenuHost*>(data);
        // Only while the main frame shows the game's own page.
        if (!StartsWith(webkit_web_view_get_uri(host->mGtk->view), "vzd://app")) return;
        JSCValue* value = webkit_javascript_result_get_js_value(result);
        if (!value || !jsc_value_is_string(value)) return;
        char* text = jsc_value_to_string(value);
        if (text) host->Queue(text);
        g_free(text);
    }

    // The page's document changed (its picture is made anew once it has painted), or the page
    // painted at the size a remaking asked for.
    static void Changed(WebKitUserContentManager*, WebKitJavascriptResult* result, gpointer data)
    {
        auto* host = static_cast<WebKitMenuHost*>(data);
        JSCValue* value = webkit_javascript_result_get_js_value(result);
        char* text = value && jsc_value_is_string(value) ? jsc_value_to_string(value) : nullptr;
        host->RemakeStepDone(text ? text : "");
        g_free(text);
    }

    static gboolean Policy(WebKitWebView*, WebKitPolicyDecision* decision,
                           WebKitPolicyDecisionType type, gpointer data)
    {
        auto* host = static_cast<WebKitMenuHost*>(data);
        if (type != WEBKIT_POLICY_DECISION_TYPE_NAVIGATION_ACTION &&
            type != WEBKIT_POLICY_DECISION_TYPE_NEW_WINDOW_ACTION)
            return FALSE;
        WebKitNavigationAction* action = webkit_navigation_policy_decision_get_navigation_action(
            WEBKIT_NAVIGATION_POLICY_DECISION(decision));
        char const* uri = webkit_uri_request_get_uri(webkit_navigation_action_get_request(action));
        bool own = StartsWith(uri, "vzd:");
        bool inert = StartsWith(uri, "about:") || StartsWith(uri, "data:");
        if (type == WEBKIT_POLICY_DECISION_TYPE_NAVIGATION_ACTION && (own || inert))
        {
            webkit_policy_decision_use(decision);
            return TRUE;
        }
        webkit_policy_decision_ignore(decision);
        ++host->mRefused;
        // Only a link the user clicked (not a script's navigation, not a scripted click).
        bool clicked = webkit_navigation_action_is_user_gesture(action) &&
                       webkit_navigation_action_get_navigation_type(action) ==
                           WEBKIT_NAVIGATION_TYPE_LINK_CLICKED;
        if (clicked && (StartsWith(uri, "http://") || StartsWith(uri, "https://")))
        {
            if (host->mOptions.openExternally)
                host->mOptions.openExternally(uri);
            else
                OpenURL(String(uri));
        }
        return TRUE;
    }

    static void LoadChanged(WebKitWebView* view, WebKitLoadEvent event, gpointer data)
    {
        auto* host = static_cast<WebKitMenuHost*>(data);
        if (event == WEBKIT_LOAD_COMMITTED && !StartsWith(webkit_web_view_get_uri(view), "vzd:"))
        {
            // The main frame never stays on another document.
            ++host->mRefused;
            webkit_web_view_load_uri(view, host->mAddress.c_str());
        }
        if (event == WEBKIT_LOAD_FINISHED)
        {
            host->mLoaded = true;
            GameLog("Menu page: loaded");
        }
        else if (event == WEBKIT_LOAD_STARTED)
            host->mLoaded = false;
        // A new document counts the keydowns it sees from none.
        if (event == WEBKIT_LOAD_COMMITTED) host->mKeysSent = 0;
    }

    static void Terminated(WebKitWebView* view, WebKitWebProcessTerminationReason, gpointer data)
    {
        auto* host = static_cast<WebKitMenuHost*>(data);
        ++host->mReloads;
        host->mLoaded = false;
        webkit_web_view_load_uri(view, host->mAddress.c_str());
    }

    // The engine's own pop-ups would be windows of their own, outside the game's picture (and
    // GTK cannot place them from an offscreen window): none opens. The page draws a select's
    // list itself; there is no context menu.
    static gboolean NoContextMenu(WebKitWebView*, WebKitContextMenu*, GdkEvent*,
                                  WebKitHitTestResult*, gpointer)
    {
        return TRUE;
    }
    static gboolean NoOptionMenu(WebKitWebView*, WebKitOptionMenu* menu, GdkEvent*, GdkRectangle*,
                                 gpointer)
    {
        webkit_option_menu_close(menu);
        return TRUE;
    }

    // A file input's chooser: a dialog of its own (the desktop's file chooser), which belongs to
    // the game's window: kept above it and modal for it by the window manager, and centred on it.
    // The page takes no input from the game while it is open.
    static gboolean RunFileChooser(WebKitWebView*, WebKitFileChooserRequest* request, gpointer data)
    {
        auto* host = static_cast<WebKitMenuHost*>(data);
        if (host->mGtk->chooser)
        {
            webkit_file_chooser_request_cancel(request);
            return TRUE;
        }
        bool many = webkit_file_chooser_request_get_select_multiple(request);
        GtkWidget* dialog = gtk_file_chooser_dialog_new(
            many ? "Open files" : "Open a file", nullptr, GTK_FILE_CHOOSER_ACTION_OPEN, "_Cancel",
            GTK_RESPONSE_CANCEL, "_Open", GTK_RESPONSE_ACCEPT, nullptr);
        GtkFileChooser* chooser = GTK_FILE_CHOOSER(dialog);
        gtk_file_chooser_set_select_multiple(chooser, many);
        gtk_file_chooser_set_local_only(chooser, TRUE);
        if (GtkFileFilter* filter = webkit_file_chooser_request_get_mime_types_filter(request))
        {
            gtk_file_chooser_add_filter(chooser, filter);
            GtkFileFilter* all = gtk_file_filter_new();
            gtk_file_filter_set_name(all, "All files");
            gtk_file_filter_add_pattern(all, "*");
            gtk_file_chooser_add_filter(chooser, all);
            gtk_file_chooser_set_filter(chooser, filter);
        }
        gtk_window_set_modal(GTK_WINDOW(dialog), TRUE);
        gtk_window_set_type_hint(GTK_WINDOW(dialog), GDK_WINDOW_TYPE_HINT_DIALOG);
        gtk_widget_realize(dialog);
        host->mGtk->chooser = dialog;
        host->mGtk->chooserRequest = WEBKIT_FILE_CHOOSER_REQUEST(g_object_ref(request));
        if (GdkWindow* game = host->GameWindow())
        {
            gdk_window_set_transient_for(gtk_widget_get_window(dialog), game);
            g_object_unref(game);
        }
        g_signal_connect(dialog, "response", G_CALLBACK(ChooserAnswered), host);
        g_signal_connect(dialog, "size-allocate", G_CALLBACK(ChooserSized), host);
        gtk_file_chooser_set_current_folder(chooser, g_get_home_dir());
        gtk_widget_show(dialog);
        host->PlaceChooser(true);
        gtk_window_present(GTK_WINDOW(dialog));
        return TRUE;
    }

    static void ChooserSized(GtkWidget*, GdkRectangle*, gpointer data)
    {
        static_cast<WebKitMenuHost*>(data)->PlaceChooser(false);
    }

    static void ChooserAnswered(GtkDialog* dialog, gint response, gpointer data)
    {
        auto* host = static_cast<WebKitMenuHost*>(data);
        WebKitFileChooserRequest* request = host->mGtk->chooserRequest;
        host->mGtk->chooserRequest = nullptr;
        host->mGtk->chooser = nullptr;
        if (request)
        {
            GSList* files = response == GTK_RESPONSE_ACCEPT
                                ? gtk_file_chooser_get_filenames(GTK_FILE_CHOOSER(dialog))
                                : nullptr;
            std::vector<char const*> names;
            for (GSList* f = files; f; f = f->next) names.push_back(static_cast<char*>(f->data));
            names.push_back(nullptr);
            if (names.size() > 1)
                webkit_file_chooser_request_select_files(request, names.data());
            else
                webkit_file_chooser_request_cancel(request);
            g_slist_free_full(files, g_free);
            g_object_unref(request);
        }
        gtk_widget_destroy(GTK_WIDGET(dialog));
    }

    static gboolean Damage(GtkWidget*, GdkEvent* event, gpointer data)
    {
        auto* host = static_cast<WebKitMenuHost*>(data);
        // While the picture is made anew the window shows the engine's pictures of the passing
        // sizes; the new one, once made, is drawn whole.
        if (host->mRemakeStep != WebKitMenuHost::RemakeStep::kNone) return FALSE;
        host->mLastPaintAt = g_get_monotonic_time();
        ++host->mPaintSerial;
        host->mPaintedSinceShow = true;
        GdkRectangle area = event->expose.area;
        PageRect& d = host->mDamage;
        if (area.width <= 0 || area.height <= 0) return FALSE;
        if (d.width <= 0)
        {
            d = PageRect{area.x, area.y, area.width, area.height};
            return FALSE;
        }
        int right = std::max(d.x + d.width, area.x + area.width);
        int bottom = std::max(d.y + d.height, area.y + area.height);
        d.x = std::min(d.x, area.x);
        d.y = std::min(d.y, area.y);
        d.width = right - d.x;
        d.height = bottom - d.y;
        return FALSE;
    }

    struct CallDone
    {
        WebKitMenuHost* host;
        bool show;
    };
    static void Evaluated(GObject* object, GAsyncResult* result, gpointer data)
    {
        auto* done = static_cast<CallDone*>(data);
        GError* error = nullptr;
        JSCValue* value =
            webkit_web_view_evaluate_javascript_finish(WEBKIT_WEB_VIEW(object), result, &error);
        if (value) g_object_unref(value);
        if (error) g_error_free(error);
        if (done->show) done->host->Show(true);
        delete done;
    }

    struct SnapshotDone
    {
        std::function<void(std::string const&)> done;
    };
    static cairo_status_t AppendPng(void* closure, unsigned char const* data, unsigned int length)
    {
        static_cast<std::string*>(closure)->append((char const*)data, length);
        return CAIRO_STATUS_SUCCESS;
    }
    static void Snapshotted(GObject* object, GAsyncResult* result, gpointer data)
    {
        auto* done = static_cast<SnapshotDone*>(data);
        GError* error = nullptr;
        cairo_surface_t* surface =
            webkit_web_view_get_snapshot_finish(WEBKIT_WEB_VIEW(object), result, &error);
        std::string png;
        if (surface)
        {
            if (cairo_surface_write_to_png_stream(surface, AppendPng, &png) != CAIRO_STATUS_SUCCESS)
                png.clear();
            cairo_surface_destroy(surface);
        }
        if (error) g_error_free(error);
        done->done(png);
        delete done;
    }
};

WebKitMenuHost::WebKitMenuHost(Options options) : mOptions(std::move(options)), mGtk(new Gtk) {}

WebKitMenuHost::~WebKitMenuHost()
{
    if (mGtk->chooser) gtk_dialog_response(GTK_DIALOG(mGtk->chooser), GTK_RESPONSE_CANCEL);
    if (mGtk->window) gtk_widget_destroy(mGtk->window);
    if (mGtk->context) g_object_unref(mGtk->context);
    if (mGtk->content) g_object_unref(mGtk->content);
    // Let the web process and the destroyed widgets go.
    for (int i = 0; i < 100 && g_main_context_iteration(nullptr, FALSE); ++i)
    {
    }
}

bool WebKitMenuHost::Available()
{
    static int available = -1;
    if (available < 0) available = gtk_init_check(nullptr, nullptr) ? 1 : 0;
    return available == 1;
}

void WebKitMenuHost::Open()
{
    if (mOpen || !Available()) return;
    mAddress = mOptions.address.empty() ? WebMenuPageAddress() : mOptions.address;

    mGtk->context = webkit_web_context_new();
    webkit_web_context_register_uri_scheme(mGtk->context, "vzd", GtkCallbacks::Scheme, this,
                                           nullptr);
    WebKitSecurityManager* security = webkit_web_context_get_security_manager(mGtk->context);
    webkit_security_manager_register_uri_scheme_as_secure(security, "vzd");
    webkit_security_manager_register_uri_scheme_as_cors_enabled(security, "vzd");

    mGtk->content = webkit_user_content_manager_new();
    g_signal_connect(mGtk->content, "script-message-received::vzd",
                     G_CALLBACK(GtkCallbacks::Message), this);
    webkit_user_content_manager_register_script_message_handler_in_world(mGtk->content, "vzd",
                                                                         kWorld);
    g_signal_connect(mGtk->content, "script-message-received::vzdchanged",
                     G_CALLBACK(GtkCallbacks::Changed), this);
    webkit_user_content_manager_register_script_message_handler_in_world(mGtk->content,
                                                                         "vzdchanged", kWorld);
    WebKitUserScript* relay = webkit_user_script_new_for_world(
        kRelayScript, WEBKIT_USER_CONTENT_INJECT_TOP_FRAME,
        WEBKIT_USER_SCRIPT_INJECT_AT_DOCUMENT_START, kWorld, nullptr, nullptr);
    WebKitUserScript* page =
        webkit_user_script_new(kPageScript, WEBKIT_USER_CONTENT_INJECT_TOP_FRAME,
                               WEBKIT_USER_SCRIPT_INJECT_AT_DOCUMENT_START, nullptr, nullptr);
    webkit_user_content_manager_add_script(mGtk->content, relay);
    webkit_user_content_manager_add_script(mGtk->content, page);
    webkit_user_script_unref(relay);
    webkit_user_script_unref(page);

    WebKitSettings* settings = webkit_settings_new();
    webkit_settings_set_enable_javascript(settings, TRUE);
    webkit_settings_set_javascript_can_open_windows_automatically(settings, FALSE);
    webkit_settings_set_enable_developer_extras(settings, FALSE);
    webkit_settings_set_hardware_acceleration_policy(settings,
                                                     WEBKIT_HARDWARE_ACCELERATION_POLICY_NEVER);

    mGtk->view = WEBKIT_WEB_VIEW(g_object_new(WEBKIT_TYPE_WEB_VIEW, "web-context", mGtk->context,
                                              "user-content-manager", mGtk->content, "settings",
                                              settings, nullptr));
    g_object_unref(settings);
    GdkRGBA clear = {0, 0, 0, 0};
    webkit_web_view_set_background_color(mGtk->view, &clear);
    g_signal_connect(mGtk->view, "decide-policy", G_CALLBACK(GtkCallbacks::Policy), this);
    g_signal_connect(mGtk->view, "load-changed", G_CALLBACK(GtkCallbacks::LoadChanged), this);
    g_signal_connect(mGtk->view, "web-process-terminated", G_CALLBACK(GtkCallbacks::Terminated),
                     this);
    g_signal_connect(mGtk->view, "close", G_CALLBACK(GtkCallbacks::Close), this);
    g_signal_connect(mGtk->view, "context-menu", G_CALLBACK(GtkCallbacks::NoContextMenu), this);
    g_signal_connect(mGtk->view, "show-option-menu", G_CALLBACK(GtkCallbacks::NoOptionMenu), this);
    g_signal_connect(mGtk->view, "run-file-chooser", G_CALLBACK(GtkCallbacks::RunFileChooser),
                     this);

    mGtk->window = gtk_offscreen_window_new();
    GdkScreen* screen = gtk_widget_get_screen(mGtk->window);
    if (GdkVisual* rgba = gdk_screen_get_rgba_visual(screen))
        gtk_widget_set_visual(mGtk->window, rgba);
    gtk_widget_set_app_paintable(mGtk->window, TRUE);
    gtk_window_set_default_size(GTK_WINDOW(mGtk->window), mOptions.width, mOptions.height);
    gtk_widget_set_size_request(GTK_WIDGET(mGtk->view), mOptions.width, mOptions.height);
    gtk_container_add(GTK_CONTAINER(mGtk->window), GTK_WIDGET(mGtk->view));
    g_signal_connect(mGtk->window, "damage-event", G_CALLBACK(GtkCallbacks::Damage), this);
    gtk_widget_show_all(mGtk->window);
    gtk_widget_grab_focus(GTK_WIDGET(mGtk->view));

    mOpen = true;
    mVisible = true;
    mShownAt = g_get_monotonic_time();
    SetTextInput(false);
    webkit_web_view_load_uri(mGtk->view, mAddress.c_str());
}

void WebKitMenuHost::SetTextInput(bool)
{
    WebMenuHost::SetTextInput(true);
}

void WebKitMenuHost::Show(bool show)
{
    SetTextInput(!show);
    if (!mOpen) return;
    // The window stays mapped while the page is hidden, so the page's picture is always the
    // page's current one; a hidden page is only not drawn and gets no input.
    if (show && !mVisible)
    {
        gtk_widget_grab_focus(GTK_WIDGET(mGtk->view));
        mWholeNext = true;
        mPaintedSinceShow = false;
        mShownAt = g_get_monotonic_time();
    }
    mVisible = show;
    ++mPaintSerial;
}

void WebKitMenuHost::Call(std::string const& fn, std::string const& argument, bool show)
{
    if (!mOpen) return;
    std::string script = fn + "(" + argument + ");0";
    webkit_web_view_evaluate_javascript(mGtk->view, script.c_str(), (gssize)script.size(), nullptr,
                                        nullptr, nullptr, GtkCallbacks::Evaluated,
                                        new GtkCallbacks::CallDone{this, show});
}

void WebKitMenuHost::Snapshot(std::function<void(std::string const&)> done)
{
    if (!mOpen || !done) return;
    webkit_web_view_get_snapshot(
        mGtk->view, WEBKIT_SNAPSHOT_REGION_VISIBLE, WEBKIT_SNAPSHOT_OPTIONS_TRANSPARENT_BACKGROUND,
        nullptr, GtkCallbacks::Snapshotted, new GtkCallbacks::SnapshotDone{std::move(done)});
}

void WebKitMenuHost::Pump()
{
    WebMenuHost::Pump();
    if (!mOpen) return;
    // Bounded, so a busy page never holds the game's update.
    for (int i = 0; i < 64 && g_main_context_iteration(nullptr, FALSE); ++i)
    {
    }
    RemakePictureWhenDue();
}

void WebKitMenuHost::RemakePictureWhenDue()
{
    // The engine keeps the page's picture and lays each painted part over it, so a part that
    // became transparent (a screen over the level after an opaque one) would keep what was there
    // before. The picture is made anew only for a new size: after the page's document changed,
    // the view takes a size one pixel taller, and once the page has painted at that size (its
    // answer, which names the height it was laid out for, comes after that paint, so the engine
    // holds the new picture), its own size again. A change while that goes on makes another
    // picture after it. A hidden page is remade too, so it shows right when it comes back.
    int64_t now = g_get_monotonic_time();
    if (mRemakeStep != RemakeStep::kNone)
    {
        // Answers that never come (the web process ended) leave the page at its own size.
        if (now - mRemakeAt < kRemakeLongestUs) return;
        if (mRemakeStep == RemakeStep::kGrown) SetWindowSize(mOptions.width, mOptions.height);
        RemadeWhole();
    }
    // It waits until the page's changes and painting settled, so the pictures of the change
    // itself come first; a page that keeps painting (a fading scroll bar) waits a little longer
    // at most.
    if (!mRemakeDue || !mOpen ||
        (now - std::max(mLastPaintAt, mLastChangeAt) < kRemakeQuietUs &&
         now - mRemakeDueAt < kRemakeLongestWaitUs))
        return;
    mRemakeDue = false;
    mRemakeStep = RemakeStep::kGrown;
    mRemakeAt = now;
    SetWindowSize(mOptions.width, mOptions.height + 1);
    AnswerAfterPaint("grown");
}

void WebKitMenuHost::RemakeStepDone(std::string const& what)
{
    // An answer from a frame laid out for another height (painted before the engine passed the
    // size on) is asked again after the next frame.
    auto answered = [&](char const* step, int height) {
        std::string const prefix = std::string(step) + ":";
        if (what.compare(0, prefix.size(), prefix) != 0) return false;
        if (atoi(what.c_str() + prefix.size()) == height) return true;
        AnswerAfterPaint(step);
        return false;
    };
    if (what.empty())
    {
        mLastChangeAt = g_get_monotonic_time();
        if (!mRemakeDue) mRemakeDueAt = mLastChangeAt;
        mRemakeDue = true;
    }
    else if (mRemakeStep == RemakeStep::kGrown && answered("grown", mOptions.height + 1))
    {
        mRemakeStep = RemakeStep::kBack;
        SetWindowSize(mOptions.width, mOptions.height);
        AnswerAfterPaint("back");
    }
    else if (mRemakeStep == RemakeStep::kBack && answered("back", mOptions.height))
        RemadeWhole();
}

void WebKitMenuHost::RemadeWhole()
{
    // The pictures of the passing sizes were not taken; the new one is taken whole.
    mRemakeStep = RemakeStep::kNone;
    mWholeNext = true;
    mPaintedSinceShow = true;
    ++mPaintSerial;
}

void WebKitMenuHost::AnswerAfterPaint(char const* what)
{
    // A frame's callbacks run before its paint; a task queued there runs after it, when the
    // paint is on its way (the answer follows it on the same connection).
    std::string script = std::string(
                             "requestAnimationFrame(function(){setTimeout(function(){"
                             "window.webkit.messageHandlers.vzdchanged.postMessage('") +
                         what + ":'+window.innerHeight);},0);});0";
    webkit_web_view_evaluate_javascript(mGtk->view, script.c_str(), (gssize)script.size(), kWorld,
                                        nullptr, nullptr, nullptr, nullptr);
}

void WebKitMenuHost::SetWindowSize(int width, int height)
{
    // An offscreen window is never smaller than its default size: that follows the page's size
    // too, or a smaller window would only crop the page. The size is given at once, so the
    // engine sees each size in turn.
    gtk_window_set_default_size(GTK_WINDOW(mGtk->window), width, height);
    gtk_widget_set_size_request(GTK_WIDGET(mGtk->view), width, height);
    gtk_window_resize(GTK_WINDOW(mGtk->window), width, height);
    gtk_container_check_resize(GTK_CONTAINER(mGtk->window));
}

namespace
{
gboolean EndWait(gpointer over)
{
    *static_cast<bool*>(over) = true;
    return G_SOURCE_REMOVE;
}
}  // namespace

bool WebKitMenuHost::Wait(int ms)
{
    if (!mOpen) return false;
    GMainContext* context = g_main_context_default();
    uint64_t serial = mPaintSerial;
    // What is ready now runs first, however short the wait.
    for (int i = 0; i < 64 && g_main_context_iteration(context, FALSE); ++i)
    {
    }
    if (ms <= 0 || mPaintSerial != serial) return true;
    bool over = false;
    GSource* timer = g_timeout_source_new((guint)ms);
    g_source_set_callback(timer, EndWait, &over, nullptr);
    g_source_attach(timer, context);
    // Each blocking iteration ends once something ran: the timer, or the engine's own work.
    while (!over && mPaintSerial == serial) g_main_context_iteration(context, TRUE);
    g_source_destroy(timer);
    g_source_unref(timer);
    return true;
}

void WebKitMenuHost::Resize(int width, int height)
{
    if (width <= 0 || height <= 0) return;
    mOptions.width = width;
    mOptions.height = height;
    if (mOpen) SetWindowSize(width, height);
    // A new size makes the engine paint a new picture anyway: a remaking under way ends, and its
    // late answers are left unheard.
    mRemakeStep = RemakeStep::kNone;
    mWholeNext = true;
}

bool WebKitMenuHost::CopyRect(PageRect& rect, std::vector<uint8_t>& rgba)
{
    cairo_surface_t* surface = gtk_offscreen_window_get_surface(GTK_OFFSCREEN_WINDOW(mGtk->window));
    if (!surface) return false;
    int x0 = std::max(rect.x, 0), y0 = std::max(rect.y, 0);
    int x1 = std::min(rect.x + rect.width, mOptions.width);
    int y1 = std::min(rect.y + rect.height, mOptions.height);
    if (x1 <= x0 || y1 <= y0) return false;
    // Only the rectangle is read (from the X server when the window's surface lives there).
    cairo_rectangle_int_t want = {x0, y0, x1 - x0, y1 - y0};
    cairo_surface_t* image = cairo_surface_map_to_image(surface, &want);
    if (!image || cairo_surface_status(image) != CAIRO_STATUS_SUCCESS)
    {
        if (image) cairo_surface_unmap_image(surface, image);
        return false;
    }
    cairo_format_t format = cairo_image_surface_get_format(image);
    int w = std::min(want.width, cairo_image_surface_get_width(image));
    int h = std::min(want.height, cairo_image_surface_get_height(image));
    int stride = cairo_image_surface_get_stride(image);
    unsigned char const* data = cairo_image_surface_get_data(image);
    bool ok =
        data && w > 0 && h > 0 && (format == CAIRO_FORMAT_ARGB32 || format == CAIRO_FORMAT_RGB24);
    if (ok)
    {
        rect = PageRect{x0, y0, w, h};
        rgba.resize((size_t)w * h * 4);
        bool alpha = format == CAIRO_FORMAT_ARGB32;
        for (int y = 0; y < h; ++y)
        {
            auto const* row = reinterpret_cast<uint32_t const*>(data + (size_t)y * stride);
            uint8_t* out = rgba.data() + (size_t)y * w * 4;
            for (int x = 0; x < w; ++x)
            {
                // Cairo's pixels are premultiplied words of alpha, red, green, blue.
                uint32_t p = row[x];
                unsigned a = alpha ? p >> 24 : 255, r = (p >> 16) & 255, g = (p >> 8) & 255,
                         b = p & 255;
                if (a != 255 && a != 0)
                {
                    r = std::min(255u, (r * 255 + a / 2) / a);
                    g = std::min(255u, (g * 255 + a / 2) / a);
                    b = std::min(255u, (b * 255 + a / 2) / a);
                }
                out[x * 4 + 0] = (uint8_t)r;
                out[x * 4 + 1] = (uint8_t)g;
                out[x * 4 + 2] = (uint8_t)b;
                out[x * 4 + 3] = (uint8_t)a;
            }
        }
    }
    cairo_surface_unmap_image(surface, image);
    return ok;
}

bool WebKitMenuHost::Pixels(std::vector<uint8_t>& rgba, uint64_t* serial)
{
    if (serial) *serial = mPaintSerial;
    if (!mOpen || !mVisible) return false;
    PageRect whole{0, 0, mOptions.width, mOptions.height};
    std::vector<uint8_t> part;
    if (!CopyRect(whole, part)) return false;
    rgba.assign((size_t)mOptions.width * mOptions.height * 4, 0);
    for (int y = 0; y < whole.height; ++y)
        memcpy(rgba.data() + ((size_t)(whole.y + y) * mOptions.width + whole.x) * 4,
               part.data() + (size_t)y * whole.width * 4, (size_t)whole.width * 4);
    return true;
}

bool WebKitMenuHost::HasPainted() const
{
    if (!mOpen || !mVisible) return false;
    if (mWholeNext)
        return mPaintedSinceShow || g_get_monotonic_time() - mShownAt >= kFirstPaintWaitUs;
    return mDamage.width > 0 && mDamage.height > 0;
}

bool WebKitMenuHost::TakePainted(PageRect& rect, std::vector<uint8_t>& rgba)
{
    if (!HasPainted()) return false;
    PageRect want = mWholeNext ? PageRect{0, 0, mOptions.width, mOptions.height} : mDamage;
    if (!CopyRect(want, rgba)) return false;
    rect = want;
    mWholeNext = false;
    mDamage = PageRect();
    return true;
}

namespace
{
GdkWindow* EventWindow(WebKitWebView* view)
{
    return gtk_widget_get_window(GTK_WIDGET(view));
}

GdkDevice* Pointer()
{
    return gdk_seat_get_pointer(gdk_display_get_default_seat(gdk_display_get_default()));
}

GdkDevice* Keyboard()
{
    return gdk_seat_get_keyboard(gdk_display_get_default_seat(gdk_display_get_default()));
}

void Send(GdkEvent* event)
{
    gtk_main_do_event(event);
    gdk_event_free(event);
}
}  // namespace

namespace
{
unsigned ButtonMask(int button)
{
    switch (button)
    {
    case 1: return GDK_BUTTON1_MASK;
    case 2: return GDK_BUTTON2_MASK;
    case 3: return GDK_BUTTON3_MASK;
    default: return 0;
    }
}

}  // namespace

void WebKitMenuHost::MouseMove(int x, int y)
{
    if (!mOpen || mGtk->chooser || !EventWindow(mGtk->view)) return;
    GdkEvent* e = gdk_event_new(GDK_MOTION_NOTIFY);
    e->motion.window = GDK_WINDOW(g_object_ref(EventWindow(mGtk->view)));
    e->motion.send_event = TRUE;
    e->motion.time = GDK_CURRENT_TIME;
    e->motion.x = x;
    e->motion.y = y;
    e->motion.x_root = x;
    e->motion.y_root = y;
    e->motion.state = mButtons;
    gdk_event_set_device(e, Pointer());
    Send(e);
}

void WebKitMenuHost::MouseButton(int x, int y, int button, bool down)
{
    if (!mOpen || mGtk->chooser || !EventWindow(mGtk->view)) return;
    GdkEvent* e = gdk_event_new(down ? GDK_BUTTON_PRESS : GDK_BUTTON_RELEASE);
    e->button.window = GDK_WINDOW(g_object_ref(EventWindow(mGtk->view)));
    e->button.send_event = TRUE;
    e->button.time = GDK_CURRENT_TIME;
    e->button.x = x;
    e->button.y = y;
    e->button.x_root = x;
    e->button.y_root = y;
    e->button.button = (guint)button;
    // As X reports them: the buttons held before this press or release.
    e->button.state = mButtons;
    gdk_event_set_device(e, Pointer());
    if (down)
        mButtons |= ButtonMask(button);
    else
        mButtons &= ~ButtonMask(button);
    Send(e);
}

void WebKitMenuHost::Scroll(int x, int y, int dy, unsigned modifiers)
{
    if (!mOpen || mGtk->chooser || !EventWindow(mGtk->view) || dy == 0) return;
    GdkEvent* e = gdk_event_new(GDK_SCROLL);
    e->scroll.window = GDK_WINDOW(g_object_ref(EventWindow(mGtk->view)));
    e->scroll.send_event = TRUE;
    e->scroll.time = GDK_CURRENT_TIME;
    e->scroll.x = x;
    e->scroll.y = y;
    e->scroll.x_root = x;
    e->scroll.y_root = y;
    e->scroll.state = modifiers | mButtons;
    e->scroll.direction = dy > 0 ? GDK_SCROLL_UP : GDK_SCROLL_DOWN;
    gdk_event_set_device(e, Pointer());
    Send(e);
}

void WebKitMenuHost::Key(unsigned keyval, bool down, unsigned modifiers)
{
    if (!mOpen || mGtk->chooser || !EventWindow(mGtk->view)) return;
    GdkEvent* e = gdk_event_new(down ? GDK_KEY_PRESS : GDK_KEY_RELEASE);
    e->key.window = GDK_WINDOW(g_object_ref(EventWindow(mGtk->view)));
    e->key.send_event = TRUE;
    e->key.time = GDK_CURRENT_TIME;
    e->key.keyval = keyval;
    e->key.state = modifiers;
    GdkKeymapKey* keys = nullptr;
    gint count = 0;
    if (gdk_keymap_get_entries_for_keyval(gdk_keymap_get_for_display(gdk_display_get_default()),
                                          keyval, &keys, &count) &&
        count > 0)
    {
        e->key.hardware_keycode = (guint16)keys[0].keycode;
        e->key.group = (guint8)keys[0].group;
    }
    g_free(keys);
    gunichar ch = gdk_keyval_to_unicode(keyval);
    char utf8[8] = {0};
    if (ch >= 32 && !(modifiers & (GDK_CONTROL_MASK | GDK_META_MASK))) g_unichar_to_utf8(ch, utf8);
    e->key.string = g_strdup(utf8);
    e->key.length = (gint)strlen(utf8);
    gdk_event_set_device(e, Keyboard());
    if (down) ++mKeysSent;
    Send(e);
}

void WebKitMenuHost::Text(std::string const& utf8)
{
    if (!mOpen || mGtk->chooser || utf8.empty() ||
        !g_utf8_validate(utf8.c_str(), (gssize)utf8.size(), nullptr))
        return;
    std::string script = "vzdTypeText(" + std::to_string(mKeysSent) + "," + JsonQuote(utf8) + ");0";
    webkit_web_view_evaluate_javascript(mGtk->view, script.c_str(), (gssize)script.size(), nullptr,
                                        nullptr, nullptr, nullptr, nullptr);
}

GdkWindow* WebKitMenuHost::GameWindow() const
{
    GdkDisplay* display = gdk_display_get_default();
    if (!mOptions.parentWindow || !display || !GDK_IS_X11_DISPLAY(display)) return nullptr;
    gdk_x11_display_error_trap_push(display);
    GdkWindow* game = gdk_x11_window_foreign_new_for_display(display, mOptions.parentWindow);
    gdk_x11_display_error_trap_pop_ignored(display);
    return game;
}

void WebKitMenuHost::PlaceChooser(bool fit)
{
    GtkWidget* dialog = mGtk->chooser;
    GdkWindow* game = GameWindow();
    if (!dialog || !game) return;
    int gx = 0, gy = 0;
    gdk_window_get_origin(game, &gx, &gy);
    int gw = gdk_window_get_width(game);
    int gh = gdk_window_get_height(game);
    g_object_unref(game);
    GdkRectangle area{0, 0, 0, 0};
    if (GdkMonitor* monitor =
            gdk_display_get_monitor_at_point(gdk_display_get_default(), gx + gw / 2, gy + gh / 2))
        gdk_monitor_get_workarea(monitor, &area);
    int w = 0, h = 0;
    if (fit)
    {
        // About the game's window in size (the desktop's default fills most of a large
        // screen), large enough for the dialog's places and file list, never past the screen.
        w = std::max(kChooserLeast[0], gw);
        h = std::max(kChooserLeast[1], gh);
        if (area.width > 0) w = std::min(w, area.width);
        if (area.height > 0) h = std::min(h, area.height);
        gtk_window_resize(GTK_WINDOW(dialog), w, h);
    }
    else
        gtk_window_get_size(GTK_WINDOW(dialog), &w, &h);
    int x = gx + (gw - w) / 2;
    int y = gy + (gh - h) / 2;
    // Never off the screen, where its title bar and buttons would be out of reach.
    if (area.width > 0) x = std::max(area.x, std::min(x, area.x + area.width - w));
    if (area.height > 0) y = std::max(area.y, std::min(y, area.y + area.height - h));
    int cx = 0, cy = 0;
    gtk_window_get_position(GTK_WINDOW(dialog), &cx, &cy);
    if (cx != x || cy != y) gtk_window_move(GTK_WINDOW(dialog), x, y);
}

GtkWidget* WebKitMenuHost::FileChooser() const
{
    return mGtk->chooser;
}

std::string WebKitMenuHost::Uri() const
{
    if (!mOpen) return std::string();
    char const* uri = webkit_web_view_get_uri(mGtk->view);
    return uri ? uri : "";
}

void WebKitMenuHost::CrashWebProcess()
{
    if (mOpen) webkit_web_view_terminate_web_process(mGtk->view);
}
