// A page whose certificate is not valid does not load: the error page says why.
#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <httplib.h>
#include <openssl/evp.h>
#include <openssl/x509.h>

#include <atomic>
#include <memory>
#include <thread>

#include "tests/engine/engine_page_helpers.h"

namespace {

using ::testing::HasSubstr;

// Deleters that let unique_ptr free OpenSSL objects with their own free functions.
struct X509Free {
    void operator()(X509* certificate) const { X509_free(certificate); }
};
struct KeyFree {
    void operator()(EVP_PKEY* key) const { EVP_PKEY_free(key); }
};

// A certificate for 127.0.0.1 signed by its own key, as someone in between would make one.
class SelfSignedServer {
public:
    // Makes a fresh P-256 key and an X.509 v3 certificate (version field 2), valid from an hour
    // ago until an hour from now.
    SelfSignedServer() : key_(EVP_EC_gen("P-256")), certificate_(X509_new()) {
        X509_set_version(certificate_.get(), 2);
        ASN1_INTEGER_set(X509_get_serialNumber(certificate_.get()), 1);
        X509_gmtime_adj(X509_getm_notBefore(certificate_.get()), -3600);
        X509_gmtime_adj(X509_getm_notAfter(certificate_.get()), 3600);
        X509_NAME* name = X509_get_subject_name(certificate_.get());
        X509_NAME_add_entry_by_txt(name, "CN", MBSTRING_ASC,
                                   reinterpret_cast<const unsigned char*>("127.0.0.1"), -1, -1, 0);
        // The issuer equals the subject and the certificate is signed with its own key, so no
        // trusted authority vouches for it.
        X509_set_issuer_name(certificate_.get(), name);
        X509_set_pubkey(certificate_.get(), key_.get());
        X509_sign(certificate_.get(), key_.get(), EVP_sha256());

        server_ = std::make_unique<httplib::SSLServer>(certificate_.get(), key_.get());
        server_->Get("/", [this](const httplib::Request&, httplib::Response& response) {
            ++served_;
            response.set_content("<html><body>secret</body></html>", "text/html");
        });
        server_->set_keep_alive_timeout(1);
        // Binds to a free loopback port; on failure port_ is not positive, which valid checks.
        port_ = server_->bind_to_any_port("127.0.0.1");
        thread_ = std::thread([this] { server_->listen_after_bind(); });
        // Waits up to about two seconds for the listening thread to start.
        for (int i = 0; i < 2000 && !server_->is_running(); ++i) {
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
    }
    ~SelfSignedServer() {
        server_->stop();
        thread_.join();
    }

    bool valid() const { return server_->is_valid() && port_ > 0; }
    int port() const { return port_; }
    int served() const { return served_; }

private:
    std::unique_ptr<EVP_PKEY, KeyFree> key_;
    std::unique_ptr<X509, X509Free> certificate_;
    std::unique_ptr<httplib::SSLServer> server_;
    std::thread thread_;
    int port_ = 0;
    // Atomic because the handler runs on the server's threads while the test reads it.
    std::atomic<int> served_{0};
};

class CertificateError : public ::testing::Test, public BrowserFixture {};

TEST_F(CertificateError, PageWithAForgedCertificateShowsTheErrorPage) {
    SelfSignedServer server;
    ASSERT_TRUE(server.valid());
    const std::u16string url =
        u"https://127.0.0.1:" + QString::number(server.port()).toStdU16String() + u"/";
    const auto browser = Open(url);
    ASSERT_TRUE(browser);
    // The engine must show its load-failure page in place of the content.
    ASSERT_TRUE(WaitUntil([&] { return PageText(*browser).contains("Failed to load URL"); }));

    const std::string text = PageText(*browser).toStdString();
    EXPECT_THAT(text, HasSubstr(QString::fromStdU16String(url).toStdString()));
    EXPECT_THAT(text, HasSubstr("CERT"));
    EXPECT_THAT(text, HasSubstr("(-2"));  // the engine's certificate codes are -200 and below
    // The handler never ran: the connection failed before any request, so the secret body was
    // never served.
    EXPECT_EQ(server.served(), 0);
}

}  // namespace
