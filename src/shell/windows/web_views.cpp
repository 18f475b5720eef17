/*
 * Builds a WebView2 view in each window through a chain of asynchronous steps: the environment, a
 * controller per window, then settings, handlers, the bridge script and the first navigation.
 * After that, resource requests on the two local origins are routed and answered with memory or
 * file streams, and page messages go to the request layer or to the host's own few kinds, with
 * replies posted back on the UI thread. The callbacks capture this object and find their view by
 * label in one shared map, where a null pointer means the view is not ready yet.
 */
#include "shell/windows/web_views.hpp"

#include <shellapi.h>
#include <shlwapi.h>

#include "bridge/call_protocol.hpp"
#include "core/utf8_path.hpp"
#include "platform/folders.hpp"
#include "platform/windows_text.hpp"
#include "shell/file_serving.hpp"
#include "shell/windows/bridge_script.hpp"
#include "shell/windows/com_callback.hpp"
#include "shell/windows/folder_picker.hpp"
#include "shell/windows/local_requests.hpp"
#include "shell/windows/ui_thread.hpp"

namespace ondalume::windows_host {

namespace {

using Headers = std::vector<std::pair<std::string, std::string>>;

PageAnswer ok(OrderedJson value) {
  return PageAnswer{Reply::success(std::move(value)), false};
}

// A string WebView2 allocated, as UTF-8; freed here.
std::string taken_text(LPWSTR text) {
  // Callers start from a null pointer, so a getter that sets nothing comes out as an empty string.
  if (!text) return {};
  std::string utf8 = utf8_from_wide_replacing(text);
  CoTaskMemFree(text);
  return utf8;
}

bool is_external_address(const std::string& url) {
  return url.rfind("http:", 0) == 0 || url.rfind("https:", 0) == 0 || url.rfind("mailto:", 0) == 0;
}

void open_outside(const std::string& url) {
  ShellExecuteW(nullptr, L"open", wide_from_utf8(url).c_str(), nullptr, nullptr, SW_SHOWNORMAL);
}

// `body` is an owned reference: whoever fills it passes it on, and answer_resource releases it
// once the answer is made. The default status is the one not_found relies on.
struct Response {
  int status = 404;
  IStream* body = nullptr;
  Headers headers;
};

IStream* memory_stream(const std::string& bytes) {
  // The stream copies the bytes, so the string may go as soon as this returns.
  return SHCreateMemStream(reinterpret_cast<const BYTE*>(bytes.data()),
                           static_cast<UINT>(bytes.size()));
}

Response not_found() {
  Response response;
  response.body = memory_stream(kFileAddressInvalid);
  response.headers = {{"Content-Type", "text/plain; charset=utf-8"}};
  return response;
}

Response ui_response(const AppConfig& config, const std::string& path, const std::string& policy) {
  const EmbeddedFile* file = find_ui_file(config.ui_files, path);
  if (!file) return not_found();
  auto bytes = decompress(*file);
  if (!bytes) return not_found();
  Response response;
  response.status = 200;
  response.body = memory_stream(bytes.value());
  // The type follows the path of the file that was found, not the one asked for, which can be a
  // bare "/". "no-cache" lets the web view keep a copy but makes it ask again before using it.
  response.headers = {{"Content-Type", std::string(content_type_for(file->path))},
                      {"Content-Security-Policy", policy},
                      {"Cache-Control", "no-cache"}};
  return response;
}

// A range that runs to the file's end is read from the file as the page goes; one that stops
// before it is handed over as exactly those bytes.
Response file_response(const std::filesystem::path& path, const std::string& range) {
  std::error_code error;
  const auto size = std::filesystem::file_size(path, error);
  IStream* stream = nullptr;
  // Shared for reading, writing and deleting, so serving a file does not keep others from using it
  // meanwhile.
  if (error || FAILED(SHCreateStreamOnFileEx(path.c_str(), STGM_READ | STGM_SHARE_DENY_NONE,
                                             FILE_ATTRIBUTE_NORMAL, FALSE, nullptr, &stream)))
    return not_found();
  FileAnswer plan = plan_file_answer(size, range);
  Response response;
  response.status = plan.status;
  response.headers = std::move(plan.headers);
  response.headers.emplace_back("Content-Type", std::string(content_type_for(utf8_of_path(path))));
  // The page lives on the UI origin and the files on another, so its scripts may read these
  // answers only when this header names the page's origin.
  response.headers.emplace_back("Access-Control-Allow-Origin", kUiOrigin);
  LARGE_INTEGER offset;
  offset.QuadPart = static_cast<LONGLONG>(plan.offset);
  // A plan without bytes needs no file: the stream is let go and the body is empty.
  if (plan.length == 0 || FAILED(stream->Seek(offset, STREAM_SEEK_SET, nullptr))) {
    stream->Release();
    response.body = memory_stream({});
  } else if (plan.offset + plan.length < size) {
    std::string part(plan.length, '\0');
    ULONG got = 0;
    stream->Read(part.data(), static_cast<ULONG>(part.size()), &got);
    // Read may deliver fewer bytes than asked, and the unfilled zeros must not be sent as file
    // content.
    part.resize(got);
    stream->Release();
    response.body = memory_stream(part);
  } else {
    // The reference moves into the response, which is why this branch alone does not release the
    // stream.
    response.body = stream;
  }
  return response;
}

const char* reason_for(int status) {
  switch (status) {
    case 200:
      return "OK";
    case 206:
      return "Partial Content";
    case 416:
      return "Range Not Satisfiable";
    default:
      return "Not Found";
  }
}

}  // namespace

// `app`, `config` and `events` are kept as references and the restart closure captures `update` by
// reference, so all four must outlive this object. The policy is built once here, with the files
// origin given to it, and sent with each UI file found.
WebViews::WebViews(AppContext& app, const AppConfig& config, Dispatcher& dispatcher,
                   PageEvents& events, UpdateBridge& update, OrderedJson page_config, Hooks hooks)
    : app_(app),
      config_(config),
      events_(events),
      requests_(PageRequests::Services{
          dispatcher, events, run_on_ui_thread, [&update] { return update.restart(); }, {}}),
      page_config_(std::move(page_config)),
      hooks_(std::move(hooks)),
      policy_(policy_header(config.policy, kFilesOrigin)) {}

WebViews::~WebViews() {
  // Close shuts the web view down even if something else still holds a reference, so it comes
  // before the last Release. A view whose controller never arrived has null pointers and is passed
  // over. The environment goes last.
  for (auto& [label, view] : views_) {
    if (view.view) view.view->Release();
    if (view.controller) {
      view.controller->Close();
      view.controller->Release();
    }
  }
  if (environment_) environment_->Release();
}

// Returns before any view exists: WebView2 delivers the results later, through the calling
// thread's message loop, so that thread must go on dispatching messages.
void WebViews::start(CreateEnvironmentFn create,
                     std::map<std::string, std::pair<HWND, std::string>> windows) {
  // Events for a window wait from now, before its page exists.
  for (const auto& [label, window] : windows) events_.open_window(label);
  // Media keys, the tray and the mini player start playback without a click in the page.
  SetEnvironmentVariableW(L"WEBVIEW2_ADDITIONAL_BROWSER_ARGUMENTS",
                          L"--autoplay-policy=no-user-gesture-required");
  const std::wstring data =
      (user_data_dir() / path_from_utf8(config_.identity.identifier) / "WebView2").wstring();
  // The handler captures `windows` by value, because it runs after this function has returned.
  auto* done = make_callback<ICoreWebView2CreateCoreWebView2EnvironmentCompletedHandler,
                             IID_ICoreWebView2CreateCoreWebView2EnvironmentCompletedHandler,
                             HRESULT, ICoreWebView2Environment*>(
      [this, windows](HRESULT result, ICoreWebView2Environment* environment) -> HRESULT {
        if (FAILED(result) || !environment) {
          hooks_.failed(windows_error_text(static_cast<unsigned long>(result)));
          // The hook has already been told of the failure, so WebView2 gets S_OK.
          return S_OK;
        }
        environment_ = environment;
        // The pointer is only lent for the length of the callback. This reference keeps it for
        // making controllers and responses, and the destructor gives it back.
        environment_->AddRef();
        for (const auto& [label, window] : windows) create_view(label, window.first, window.second);
        return S_OK;
      });
  // Making the environment can fail at once, through this result, or later, in the handler; both
  // ways end in the same hook. WebView2 keeps its own reference to a pending handler, so ours is
  // dropped either way.
  const HRESULT started = create(nullptr, data.c_str(), nullptr, done);
  done->Release();
  if (FAILED(started)) hooks_.failed(windows_error_text(static_cast<unsigned long>(started)));
}

void WebViews::create_view(const std::string& label, HWND window, const std::string& document) {
  // The entry exists before its controller does, so `fit` and `focus` can be called meanwhile:
  // they find a null controller and do nothing.
  views_[label].window = window;
  auto* made = make_callback<ICoreWebView2CreateCoreWebView2ControllerCompletedHandler,
                             IID_ICoreWebView2CreateCoreWebView2ControllerCompletedHandler, HRESULT,
                             ICoreWebView2Controller*>(
      [this, label, document](HRESULT result, ICoreWebView2Controller* controller) -> HRESULT {
        if (FAILED(result) || !controller) {
          hooks_.failed(windows_error_text(static_cast<unsigned long>(result)));
          return S_OK;
        }
        // A std::map keeps references valid while other entries are added, so `view` stays good
        // even as other windows get theirs.
        View& view = views_[label];
        view.controller = controller;
        controller->AddRef();
        // The getter hands over a reference of its own, which the destructor releases beside the
        // controller's.
        controller->get_CoreWebView2(&view.view);
        set_up_view(label, view, document);
        return S_OK;
      });
  environment_->CreateCoreWebView2Controller(window, made);
  made->Release();
}

// Navigate comes last on purpose: the filters, handlers and bridge script must be in place before
// the first document is asked for, or it would load without our answers or without the bridge.
void WebViews::set_up_view(const std::string& label, View& view, const std::string& document) {
  ICoreWebView2* web = view.view;
  ICoreWebView2Settings* settings = nullptr;
  if (SUCCEEDED(web->get_Settings(&settings))) {
    settings->put_AreDevToolsEnabled(FALSE);
    settings->put_IsStatusBarEnabled(FALSE);
    settings->put_IsZoomControlEnabled(FALSE);
    // The page asks its own questions (a recording's deletion) with confirm().
    settings->put_AreDefaultScriptDialogsEnabled(TRUE);
    settings->Release();
  }
  // WebView2 raises WebResourceRequested only for addresses that match a filter, so an origin left
  // out here would go to the network instead of answer_resource.
  for (const char* origin : {kUiOrigin, kFilesOrigin})
    web->AddWebResourceRequestedFilter(wide_from_utf8(std::string(origin) + "/*").c_str(),
                                       COREWEBVIEW2_WEB_RESOURCE_CONTEXT_ALL);
  // Used again for each handler below; the values are not kept because no handler is removed
  // before the view closes.
  EventRegistrationToken token;
  auto* resources = make_callback<ICoreWebView2WebResourceRequestedEventHandler,
                                  IID_ICoreWebView2WebResourceRequestedEventHandler, ICoreWebView2*,
                                  ICoreWebView2WebResourceRequestedEventArgs*>(
      [this](ICoreWebView2*, ICoreWebView2WebResourceRequestedEventArgs* args) -> HRESULT {
        answer_resource(args);
        return S_OK;
      });
  web->add_WebResourceRequested(resources, &token);
  resources->Release();

  auto* messages = make_callback<ICoreWebView2WebMessageReceivedEventHandler,
                                 IID_ICoreWebView2WebMessageReceivedEventHandler, ICoreWebView2*,
                                 ICoreWebView2WebMessageReceivedEventArgs*>(
      [this, label](ICoreWebView2*, ICoreWebView2WebMessageReceivedEventArgs* args) -> HRESULT {
        take_message(label, args);
        return S_OK;
      });
  web->add_WebMessageReceived(messages, &token);
  messages->Release();

  // The windows only ever show our own document. Links to the web and mail addresses go to the
  // user's browser and mail program; the bridge must never reach a page from elsewhere.
  auto* navigation = make_callback<ICoreWebView2NavigationStartingEventHandler,
                                   IID_ICoreWebView2NavigationStartingEventHandler, ICoreWebView2*,
                                   ICoreWebView2NavigationStartingEventArgs*>(
      [](ICoreWebView2*, ICoreWebView2NavigationStartingEventArgs* args) -> HRESULT {
        LPWSTR uri = nullptr;
        args->get_Uri(&uri);
        const std::string url = taken_text(uri);
        // The first Navigate passes through here too, so the document's address must stay on the
        // UI origin or the window would cancel its own page.
        if (is_ui_address(url)) return S_OK;
        // Cancelled before the scheme is looked at, so an address that is neither ours nor
        // external simply goes nowhere.
        args->put_Cancel(TRUE);
        if (is_external_address(url)) open_outside(url);
        return S_OK;
      });
  web->add_NavigationStarting(navigation, &token);
  navigation->Release();
  auto* new_window = make_callback<ICoreWebView2NewWindowRequestedEventHandler,
                                   IID_ICoreWebView2NewWindowRequestedEventHandler, ICoreWebView2*,
                                   ICoreWebView2NewWindowRequestedEventArgs*>(
      [](ICoreWebView2*, ICoreWebView2NewWindowRequestedEventArgs* args) -> HRESULT {
        LPWSTR uri = nullptr;
        args->get_Uri(&uri);
        const std::string url = taken_text(uri);
        // Marked as handled without supplying a window, so WebView2 opens none of its own, not
        // even for one of our addresses.
        args->put_Handled(TRUE);
        if (is_external_address(url)) open_outside(url);
        return S_OK;
      });
  web->add_NewWindowRequested(new_window, &token);
  new_window->Release();

  // Once another page replaces a view's page, the old page's request for events is gone with
  // it, unanswered: it is let go, so events wait for the new page.
  auto* loading = make_callback<ICoreWebView2ContentLoadingEventHandler,
                                IID_ICoreWebView2ContentLoadingEventHandler, ICoreWebView2*,
                                ICoreWebView2ContentLoadingEventArgs*>(
      [this, label](ICoreWebView2*, ICoreWebView2ContentLoadingEventArgs*) -> HRESULT {
        events_.page_replaced(label);
        return S_OK;
      });
  web->add_ContentLoading(loading, &token);
  loading->Release();
  // A page whose renderer has ended would stay blank: it loads again, and asks the backend what
  // it finds running, such as a recording.
  auto* failed = make_callback<ICoreWebView2ProcessFailedEventHandler,
                               IID_ICoreWebView2ProcessFailedEventHandler, ICoreWebView2*,
                               ICoreWebView2ProcessFailedEventArgs*>(
      [](ICoreWebView2* sender, ICoreWebView2ProcessFailedEventArgs*) -> HRESULT {
        sender->Reload();
        return S_OK;
      });
  web->add_ProcessFailed(failed, &token);
  failed->Release();

  // Such a script runs only in documents created after it is registered, so it has to precede
  // Navigate.
  web->AddScriptToExecuteOnDocumentCreated(
      wide_from_utf8(bridge_script(label, page_config_)).c_str(), nullptr);
  // Size changes that came before the controller existed were ignored, so the view gets its first
  // bounds here.
  fit(label);
  web->Navigate(wide_from_utf8(ui_address(document)).c_str());
}

// Runs inside the WebView2 event and takes no deferral, so the response has to be set before it
// returns; the file work is therefore done on the UI thread. The scope is asked again at each
// request.
void WebViews::answer_resource(ICoreWebView2WebResourceRequestedEventArgs* args) {
  ICoreWebView2WebResourceRequest* request = nullptr;
  if (FAILED(args->get_Request(&request))) return;
  LPWSTR uri = nullptr;
  request->get_Uri(&uri);
  const LocalRequest routed = route_local_request(taken_text(uri), app_.assets);
  std::string range;
  ICoreWebView2HttpRequestHeaders* headers = nullptr;
  if (SUCCEEDED(request->get_Headers(&headers))) {
    BOOL has_range = FALSE;
    LPWSTR value = nullptr;
    // GetHeader is called only when the header is present; otherwise `range` stays empty, which
    // stands for a request without one.
    if (SUCCEEDED(headers->Contains(L"Range", &has_range)) && has_range &&
        SUCCEEDED(headers->GetHeader(L"Range", &value)))
      range = taken_text(value);
    headers->Release();
  }
  request->Release();

  Response response;
  switch (routed.kind) {
    case LocalRequest::Kind::NotOurs:
      // Without a response set, WebView2 carries on with the request itself. No body has been made
      // yet, so there is nothing to release.
      return;
    case LocalRequest::Kind::UiFile:
      response = ui_response(config_, routed.ui_path, policy_);
      break;
    case LocalRequest::Kind::GrantedFile:
      response = file_response(routed.file, range);
      break;
    case LocalRequest::Kind::Refused:
      response = not_found();
      break;
  }
  ICoreWebView2WebResourceResponse* answer = nullptr;
  if (environment_ &&
      SUCCEEDED(environment_->CreateWebResourceResponse(
          response.body, response.status, wide_from_utf8(reason_for(response.status)).c_str(),
          wide_from_utf8(header_block(response.headers)).c_str(), &answer))) {
    args->put_Response(answer);
    answer->Release();
  }
  // The response object holds its own reference to the stream, so ours goes whether or not one was
  // made.
  if (response.body) response.body->Release();
}

void WebViews::take_message(const std::string& label,
                            ICoreWebView2WebMessageReceivedEventArgs* args) {
  // Only our own document may call; a page from elsewhere never gets this far (navigation
  // stays on our origin), and this holds even if one did.
  LPWSTR source = nullptr;
  if (FAILED(args->get_Source(&source)) || !is_ui_address(taken_text(source))) return;
  LPWSTR text = nullptr;
  if (FAILED(args->TryGetWebMessageAsString(&text))) return;
  const std::string body = taken_text(text);
  // With exceptions turned off, bad JSON gives a discarded value, which is not an object: the id
  // stays null, and the raw text still goes to handle_message.
  const auto parsed = nlohmann::json::parse(body, nullptr, false);
  nlohmann::json id = nullptr;
  if (parsed.is_object() && parsed.contains("id")) id = parsed["id"];
  // Answered on the UI thread, whichever thread finished the work.
  auto answer = [this, label, id](const PageAnswer& page_answer) {
    // The text is built before posting because `page_answer` is only a reference and may be gone
    // when the posted work runs.
    const std::string reply = answer_text(id, page_answer.reply);
    run_on_ui_thread([this, label, reply] {
      // Looked up when the work runs rather than captured, so a reply for a label without a view
      // is dropped.
      auto found = views_.find(label);
      if (found != views_.end() && found->second.view)
        found->second.view->PostWebMessageAsJson(wide_from_utf8(reply).c_str());
    });
  };
  requests_.handle_message(
      label, body, answer,
      [this, label](const std::string& kind, const nlohmann::json& message,
                    const PageAnswerFn& reply) { return handle_own(label, kind, message, reply); });
}

// Returns true when the host has taken the message, even if the answer comes later, as with the
// folder picker; false says the kind is not one of its own.
bool WebViews::handle_own(const std::string& label, const std::string& kind,
                          const nlohmann::json& message, const PageAnswerFn& answer) {
  if (kind == "pickFolder") {
    auto title = message.find("title");
    // A missing title, or one that is not a string, becomes empty, and pick_folder then uses its
    // default.
    std::string asked =
        title != message.end() && title->is_string() ? title->get<std::string>() : std::string();
    // The dialog runs a message loop of its own: not inside the web view's event, which
    // WebView2 does not allow to wait, but right after it.
    run_on_ui_thread([this, label, asked, answer] {
      auto chosen = pick_folder(views_[label].window, asked);
      // A cancelled dialog is still a success, with null in place of a path, so the page gets an
      // answer either way.
      answer(ok(chosen ? OrderedJson(*chosen) : OrderedJson(nullptr)));
    });
    return true;
  }
  if (kind == "trayHost") {  // the notification area is always there on Windows
    answer(ok(true));
    return true;
  }
  if (kind == "showMini") {
    hooks_.show_mini();
    answer(ok(nullptr));
    return true;
  }
  return false;
}

void WebViews::fit(const std::string& label) {
  auto found = views_.find(label);
  if (found == views_.end() || !found->second.controller) return;
  RECT bounds;
  // A client area starts at 0,0, and the bounds are measured in the parent's client area, so the
  // rectangle can be passed on unchanged.
  GetClientRect(found->second.window, &bounds);
  found->second.controller->put_Bounds(bounds);
}

void WebViews::focus(const std::string& label) {
  auto found = views_.find(label);
  if (found != views_.end() && found->second.controller)
    found->second.controller->MoveFocus(COREWEBVIEW2_MOVE_FOCUS_REASON_PROGRAMMATIC);
}

}  // namespace ondalume::windows_host
