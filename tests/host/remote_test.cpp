// The remote directory against servers that are made up: what is asked of them, what becomes of their answers, and what
// the search is given meanwhile. Time is passed in, and nothing waits.
#include "host/remote/RemoteDirectory.h"
#include "tests/support/SteppedPhone.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <list>

namespace {

using namespace std::chrono_literals;
using host::HttpRequest;
using host::HttpResponse;
using host::RemoteConversation;
using host::RemoteCopy;
using host::RemoteDirectory;
using host::RemoteOptions;
using host::RemoteOutcome;
using testing::AllOf;
using testing::Contains;
using testing::ElementsAre;
using testing::HasSubstr;
using testing::Not;
using Kind = RemoteOutcome::Kind;

const std::string card = "BEGIN:VCARD\nVERSION:3.0\nFN:Ann Marlowe\nTEL;TYPE=work:+44 20 7946 0041\nEND:VCARD\n";

RemoteOptions at(const std::string& url, const std::string& user = {}) {
    RemoteOptions options;
    options.url = url;
    options.user = user;
    options.sizeLimit = 10'000;
    return options;
}

HttpResponse answer(int status, std::string body = {}, std::map<std::string, std::string> headers = {}) {
    return {.status = status, .headers = std::move(headers), .body = std::move(body), .problem = {}};
}

// A multistatus of responses, each with its href and what is behind it.
HttpResponse multistatus(const std::vector<std::pair<std::string, std::string>>& responses,
                         const std::string& token = {}) {
    std::string body = R"(<d:multistatus xmlns:d="DAV:" xmlns:card="urn:ietf:params:xml:ns:carddav">)";
    for (const auto& [href, content] : responses) {
        body += "<d:response><d:href>" + href + "</d:href>" + content + "</d:response>";
    }
    return answer(207, body + (token.empty() ? "" : "<d:sync-token>" + token + "</d:sync-token>") + "</d:multistatus>");
}

std::string props(const std::string& content) {
    return "<d:propstat><d:prop><card:nothing/></d:prop><d:status>HTTP/1.1 404 Not Found</d:status></d:propstat>"
           "<d:propstat><d:prop>" +
           content + "</d:prop><d:status>HTTP/1.1 200 OK</d:status></d:propstat>";
}

std::string etag(const std::string& value) {
    return props("<d:getetag>" + value + "</d:getetag>");
}

std::string cardOf(const std::string& value) {
    return props("<d:getetag>" + value + "</d:getetag><card:address-data>FN:" + value + "</card:address-data>");
}

const std::string gone = "<d:status>HTTP/1.1 404 Not Found</d:status>";
const std::string book = props("<d:resourcetype><d:collection/><card:addressbook/></d:resourcetype>"
                               "<d:supported-report-set><d:supported-report><d:report><d:sync-collection/></d:report>"
                               "</d:supported-report></d:supported-report-set>");

struct Talk {
    std::vector<HttpRequest> requests;
    RemoteOutcome outcome;
    RemoteCopy copy;
};

// Lets a refresh have these answers in turn. What it asked as "METHOD url" are lines.
Talk talk(const RemoteOptions& options, RemoteCopy last, std::list<HttpResponse> answers) {
    RemoteConversation refresh(options, std::move(last));
    Talk result;
    while (const HttpRequest* request = refresh.next()) {
        result.requests.push_back(*request);
        if (answers.empty()) {
            ADD_FAILURE() << "asks too much: " << request->method << " " << request->url;
            return result;
        }
        refresh.take(answers.front());
        answers.pop_front();
    }
    EXPECT_TRUE(answers.empty()) << "ended early: " << refresh.outcome().problem;
    result.outcome = refresh.outcome();
    result.copy = refresh.takeCopy();
    return result;
}

std::vector<std::string> linesOf(const Talk& talk) {
    std::vector<std::string> lines;
    for (const HttpRequest& request : talk.requests) {
        lines.push_back(request.method + " " + request.url);
    }
    return lines;
}

TEST(RemoteRefresh, AFileIsFetchedOnceAndThenOnlyWhenItHasChanged) {
    const RemoteOptions options = at("https://example.com/people.vcf");
    const Talk first = talk(options, {}, {answer(200, card, {{"etag", "\"1\""}, {"last-modified", "then"}})});
    EXPECT_EQ(first.outcome.kind, Kind::changed);
    EXPECT_EQ(first.copy.parts.at("").text, card);
    const Talk same = talk(options, first.copy, {answer(304)});
    EXPECT_THAT(same.requests.front().headers,
                AllOf(Contains("If-None-Match: \"1\""), Contains("If-Modified-Since: then")));
    EXPECT_EQ(same.outcome.kind, Kind::unchanged);
    EXPECT_EQ(talk(options, first.copy, {answer(200, card)}).outcome.kind, Kind::unchanged); // from a forgetful server
    EXPECT_EQ(talk(options, first.copy, {answer(200, card + card)}).outcome.kind, Kind::changed);
    // An address that says nothing of what is there is asked first.
    EXPECT_THAT(linesOf(talk(at("https://example.com/people"), {}, {answer(405), answer(200, card)})),
                ElementsAre("PROPFIND https://example.com/people", "GET https://example.com/people"));
}

TEST(RemoteRefresh, APasswordGoesToItsOwnHostAndNothingLeavesTls) {
    const RemoteOptions options = at("https://example.com/a.vcf?key=secret", "ann");
    const Talk moved = talk(options, {},
                            {answer(302, "", {{"location", "/b.vcf"}}),
                             answer(307, "", {{"location", "https://example.org/c.vcf"}}), answer(200, card)});
    EXPECT_THAT(linesOf(moved), ElementsAre("GET https://example.com/a.vcf?key=secret", "GET https://example.com/b.vcf",
                                            "GET https://example.org/c.vcf"));
    EXPECT_TRUE(moved.requests[0].signIn && moved.requests[1].signIn && !moved.requests[2].signIn);
    EXPECT_EQ(moved.outcome.kind, Kind::changed);

    const struct {
        HttpResponse answer;
        int times;
        std::string problem;
        Kind kind;
    } cases[] = {
        {answer(301, "", {{"location", "http://example.com/a.vcf"}}), 1, "leads from https", Kind::failed},
        {answer(301, "", {{"location", "ftp://example.com/"}}), 1, "no address", Kind::failed},
        {answer(301, "", {{"location", "/a.vcf"}}), 6, "without end", Kind::failed},
        {answer(401), 1, "refused the sign-in as \"ann\"; check", Kind::refused},
        {answer(404), 1, "status 404", Kind::gone},
        {answer(503, "", {{"retry-after", "120"}}), 1, "busy", Kind::failed},
        {answer(200, "<!doctype html>"), 1, "a web page", Kind::failed},
        {answer(200), 1, "is empty", Kind::failed},
        {{.status = 0, .headers = {}, .body = {}, .problem = "is away; wait"}, 1, "is away; wait", Kind::failed},
    };
    for (const auto& [given, times, problem, kind] : cases) {
        const Talk failed = talk(options, {}, std::list(static_cast<std::size_t>(times), given));
        EXPECT_EQ(failed.outcome.kind, kind) << problem;
        EXPECT_THAT(failed.outcome.problem,
                    AllOf(HasSubstr("https://example.com/a.vcf: "), HasSubstr(problem), Not(HasSubstr("secret"))));
        EXPECT_EQ(failed.outcome.retryAfter, given.status == 503 ? 120s : 0s);
    }
}

TEST(RemoteRefresh, AnAddressBookIsFoundAndThenAskedForItsChangesAlone) {
    const RemoteOptions options = at("https://example.com/", "ann");
    const Talk first = talk(
        options, {},
        {multistatus({{"/", props("<d:current-user-principal><d:href>/ann/</d:href></d:current-user-principal>")}}),
         multistatus({{"/ann/", props("<card:addressbook-home-set><d:href>/books/</d:href>"
                                      "</card:addressbook-home-set>")}}),
         multistatus({{"/books/", props("<d:resourcetype><d:collection/></d:resourcetype>")}, {"/books/all/", book}}),
         // The list of all members comes in two pieces.
         multistatus({{"/books/all/", "<d:status>HTTP/1.1 507 Insufficient Storage</d:status>"},
                      {"/books/all/a%40b.vcf", etag("1")}},
                     "t1"),
         multistatus({{"/books/all/c.vcf", etag("2")}}, "t2"),
         multistatus({{"/books/all/c.vcf", cardOf("2")}, {"/books/all/a@b.vcf", cardOf("1")}})});
    EXPECT_THAT(linesOf(first),
                ElementsAre("PROPFIND https://example.com/", "PROPFIND https://example.com/ann/",
                            "PROPFIND https://example.com/books/", "REPORT https://example.com/books/all/",
                            "REPORT https://example.com/books/all/", "REPORT https://example.com/books/all/"));
    EXPECT_EQ(first.outcome.kind, Kind::changed) << first.outcome.problem;
    EXPECT_EQ(first.copy.parts.at("/books/all/a@b.vcf").text, "FN:1");
    EXPECT_EQ(first.copy.parts.size(), 2U);

    const Talk same = talk(options, first.copy, {multistatus({}, "t2")});
    EXPECT_THAT(same.requests.front().body, HasSubstr("<sync-token>t2</sync-token>"));
    EXPECT_EQ(same.outcome.kind, Kind::unchanged);

    const Talk changed = talk(options, first.copy,
                              {multistatus({{"/books/all/c.vcf", gone}, {"/books/all/d.vcf", etag("3")}}, "t3"),
                               multistatus({{"/books/all/d.vcf", cardOf("3")}})});
    EXPECT_THAT(changed.requests.back().body, HasSubstr("<href>/books/all/d.vcf</href>"));
    EXPECT_EQ(changed.copy.parts.size(), 2U);
    EXPECT_EQ(changed.copy.parts.count("/books/all/c.vcf"), 0U);

    // A token that the server has forgotten: all members are listed, and only those that differ are fetched.
    const Talk again = talk(options, first.copy,
                            {answer(403, "<d:error xmlns:d=\"DAV:\"><d:valid-sync-token/></d:error>"),
                             multistatus({{"/books/all/a%40b.vcf", etag("1")}}, "t9")});
    EXPECT_EQ(again.copy.syncToken, "t9");
    EXPECT_EQ(again.outcome.kind, Kind::changed);
    EXPECT_EQ(again.copy.parts.size(), 1U);

    // A card that was announced and did not come is asked for again.
    const Talk missing =
        talk(options, again.copy, {multistatus({{"/books/all/e.vcf", etag("4")}}, "t10"), multistatus({})});
    EXPECT_EQ(missing.copy.syncToken, "");

    const Talk several = talk(at("https://example.com/books/"), {},
                              {multistatus({{"/books/", props("<d:resourcetype><d:collection/></d:resourcetype>")}}),
                               multistatus({{"/books/a/", book}, {"/books/b/", book}})});
    EXPECT_THAT(several.outcome.problem, HasSubstr("https://example.com/books/a/, https://example.com/books/b/"));
}

TEST(RemoteRefresh, AServerWithoutTokensIsAskedForWhatDiffers) {
    RemoteCopy held{.kind = RemoteCopy::Kind::addressBook, .url = "https://example.com/b/", .synchronises = true};
    held.parts = {{"/b/1.vcf", {"/b/1.vcf", "x", "one"}}, {"/b/2.vcf", {"/b/2.vcf", "x", "two"}}};
    const Talk changed = talk(at("https://example.com/b/"), held,
                              {answer(501),
                               multistatus({{"/b/", props("<d:resourcetype><d:collection/></d:resourcetype>")},
                                            {"/b/1.vcf", etag("x")},
                                            {"https://example.org/b/9.vcf", etag("x")}, // of somebody else
                                            {"/b/3.vcf", etag("y")}}),
                               multistatus({{"/b/3.vcf", cardOf("y")}})});
    EXPECT_EQ(changed.outcome.kind, Kind::changed);
    EXPECT_FALSE(changed.copy.synchronises);
    EXPECT_EQ(changed.copy.parts.size(), 2U);
    EXPECT_EQ(changed.copy.parts.at("/b/3.vcf").text, "FN:y");
    EXPECT_EQ(changed.copy.parts.at("/b/1.vcf").text, "one");
    // A server in trouble is no server without tokens, and what is no multistatus no list without members.
    EXPECT_EQ(talk(at("https://example.com/b/"), held, {answer(500)}).outcome.kind, Kind::failed);
    EXPECT_EQ(talk(at("https://example.com/b/"), changed.copy, {answer(207, "<html/>")}).outcome.kind, Kind::failed);
}

// Answers what it is given, and is away when it has nothing left.
class ScriptedTransport : public host::HttpTransport {
public:
    std::list<HttpResponse> answers;
    int asked = 0;

    HttpResponse exchange(const HttpRequest& /*request*/) override {
        ++asked;
        if (answers.empty()) {
            return {.status = 0, .headers = {}, .body = {}, .problem = "is away; wait"};
        }
        HttpResponse next = answers.front();
        answers.pop_front();
        return next;
    }
    void stop() override {}
};

// A directory, and the time on its clocks.
struct Remote {
    explicit Remote(const std::filesystem::path& folder,
                    const std::string& url = "https://example.com/people.vcf?key=secret") {
        auto made = std::make_unique<ScriptedTransport>();
        transport = made.get();
        directory = std::make_unique<RemoteDirectory>(
            at(url), folder / "copy", std::move(made),
            RemoteDirectory::Surroundings{.problem = [this](const std::string& line) { problems.push_back(line); },
                                          .firstContacts = [this] { ++firsts; },
                                          .clock = [this] { return wall; }});
    }

    // Lets time pass and the directory do what comes due meanwhile; how often it asked.
    int pass(std::chrono::seconds time) {
        const int before = transport->asked;
        const auto end = now + time;
        for (auto due = directory->work(now); due <= end; due = directory->work(now)) {
            wall += std::max(due, now) - now;
            now = std::max(due, now);
        }
        wall += end - now;
        now = end;
        return transport->asked - before;
    }

    // "how many; what is to be known of it"
    std::string found(const std::string& key) const {
        OxList<DirectorySearchData> hits;
        std::string note;
        const bool succeeded = directory->search(key, hits, note);
        return (succeeded ? std::to_string(hits.Count()) : "failed") + "; " + note;
    }

    ScriptedTransport* transport = nullptr;
    std::unique_ptr<RemoteDirectory> directory;
    RemoteDirectory::TimePoint now{};
    host::RemoteState::Time wall = std::chrono::system_clock::now();
    std::vector<std::string> problems;
    int firsts = 0;
};

TEST(RemoteDirectory, TheLastGoodCopyAnswersWhateverTheServerDoesAndSaysHowOldItIs) {
    const test::TempRoot root;
    Remote remote(root.path());
    EXPECT_THAT(remote.found("ann"), HasSubstr("failed; the contacts are being fetched for the first time"));
    remote.pass(0s);
    EXPECT_THAT(remote.found("ann"),
                HasSubstr("failed; there are no contacts yet: https://example.com/people.vcf: is"));
    remote.transport->answers = {answer(200, card + "BEGIN:VCARD\nEND:VCARD\n")};
    remote.pass(10s);
    EXPECT_EQ(remote.found("ann"), "1; ");
    EXPECT_THAT(remote.problems, ElementsAre(testing::StartsWith("https://example.com/people.vcf:6: ")));
    EXPECT_EQ(remote.found("7946"), "1; ");
    EXPECT_EQ(remote.firsts, 1);
    EXPECT_EQ(remote.directory->find({"Ann Marlowe", "+442079460041"})->numbers.front().kind, host::NumberKind::work);

    // A server that has something else to say now, and then nothing.
    remote.transport->answers = {answer(200, "a,b\nno,contacts\n"), answer(200, "<html>"), answer(404)};
    remote.pass(3h);
    EXPECT_THAT(remote.found("ann"), AllOf(testing::StartsWith("1; answers from its copy of "),
                                           HasSubstr(", 3 hours old: https://example.com/people.vcf: is away; wait")));

    // The next start has that copy before anything is asked; a directory of another address has not.
    Remote next(root.path());
    EXPECT_EQ(next.found("ann"), "1; ");
    EXPECT_EQ(next.transport->asked, 0);
    EXPECT_EQ(next.problems, remote.problems);
    EXPECT_THAT(Remote(root.path(), "https://example.com/others.vcf").found("ann"), HasSubstr("failed"));
    next.wall += 50h;
    EXPECT_THAT(next.found("ann"), HasSubstr("2 days old, while the server is asked"));
    const auto mode = std::filesystem::status(root.path() / "copy").permissions();
    EXPECT_EQ(mode, std::filesystem::perms::owner_read | std::filesystem::perms::owner_write);
    std::filesystem::resize_file(root.path() / "copy", 40);
    EXPECT_THAT(Remote(root.path()).found("ann"), HasSubstr("failed; the contacts are being fetched"));
}

TEST(RemoteDirectory, AServerThatFailsIsAskedEverMoreRarelyAndAsUsualWhenItIsBack) {
    const test::TempRoot root;
    Remote remote(root.path());
    EXPECT_EQ(remote.pass(9s), 1);
    EXPECT_EQ(remote.pass(1s), 1);  // after 10 seconds
    EXPECT_EQ(remote.pass(20s), 1); // 20 more
    EXPECT_EQ(remote.pass(40s + 80s + 160s), 3);
    EXPECT_EQ(remote.pass(24h), 26); // 3 more doublings, then every hour
    remote.transport->answers = std::list(100, answer(200, card));
    remote.pass(1h);
    EXPECT_EQ(remote.pass(1h), 4);
    // Refused passwords: 1, 4, 16, 60, 60 minutes.
    Remote refused(root.path());
    refused.transport->answers = std::list(100, answer(401));
    EXPECT_EQ(refused.pass(59s), 1);
    EXPECT_EQ(refused.pass(1s + 240s + 960s), 3);
    EXPECT_EQ(refused.pass(24h), 24);

    host::RefreshPlan spread(100s, [] { return 0.5; });
    spread.succeeded({});
    EXPECT_EQ(spread.due().time_since_epoch(), 106250ms);
    spread.failed({}, 600s);
    EXPECT_GE(spread.due().time_since_epoch(), 600s);
}

TEST(RemoteSettings, MistakesAreNamedWithTheirLineAndNoServerIsUsed) {
    const test::TempRoot root;
    const auto read = [&](const std::string& lines, std::vector<std::string>& mistakes) {
        root.write("phone.ini", "[features]\n[remote_directory]\n" + lines);
        return host::readRemoteOptions(root.path() / "phone.ini", mistakes);
    };
    root.write("open", "secret\n");
    root.write("closed", "secret\r\n");
    std::filesystem::permissions(root.path() / "closed", std::filesystem::perms::owner_read);
    std::vector<std::string> none;
    EXPECT_FALSE(read("", none));
    const auto good =
        read("url = https://example.com/b/\nuser = ann\npassword_file = closed\nrefresh_minutes = 60\n", none);
    ASSERT_TRUE(good) << testing::PrintToString(none);
    EXPECT_TRUE(good->password == "secret" && good->refresh == 60min && none.empty());
    const std::string url = "url = https://example.com/b/\n";
    for (const auto& [lines, mistake] : std::vector<std::pair<std::string, std::string>>{
             {"url = ldap://example.com\n", "phone.ini:3: [remote_directory] url: ldap://example.com; write http"},
             {"url = https://ann:secret@example.com/\n", "url: not usable; write the user into user"},
             {"refresh_minutes = 5\n", "phone.ini:2: [remote_directory] url: missing; write"},
             {url + "user = ann\n", "password_file: missing; write"},
             {url + "user = ann\npassword_file = open\n", "others can read the password there; run chmod 600"},
             {url + "user = ann\npassword_file = none\n", "not there"},
             {url + "ca_file = none\n", "ca_file"},
             {url + "size_limit_mb = 0\n", "phone.ini:4: [remote_directory] size_limit_mb: 0; 1 to 256 is allowed"}}) {
        std::vector<std::string> mistakes;
        EXPECT_FALSE(read(lines, mistakes)) << lines;
        ASSERT_EQ(mistakes.size(), 1U) << lines;
        EXPECT_THAT(mistakes.front(), AllOf(HasSubstr(mistake), Not(HasSubstr("secret"))));
    }
}

} // namespace
