/*
 * Makes a self-signed P-256 certificate with OpenSSL and writes it and its private key as PEM
 * files for TLS test servers. The key, the certificate and both files are held by unique_ptr with
 * deleters that call the matching OpenSSL free function or fclose. So each throw from Require, and
 * the normal return, releases them. AddExtension parses one extension from OpenSSL configuration
 * text and adds it to the certificate.
 */
#include "tests/support/test_certificate.h"

#include <openssl/evp.h>
#include <openssl/pem.h>
#include <openssl/x509v3.h>

#include <cstdio>
#include <memory>
#include <stdexcept>

namespace {

struct KeyFree {
    void operator()(EVP_PKEY* key) const { EVP_PKEY_free(key); }
};
struct CertificateFree {
    void operator()(X509* certificate) const { X509_free(certificate); }
};
struct FileClose {
    void operator()(std::FILE* file) const { std::fclose(file); }
};

void Require(bool ok) {
    if (!ok) throw std::runtime_error("cannot make the test certificate");
}

void AddExtension(X509* certificate, int nid, const std::string& value) {
    X509V3_CTX context;
    X509V3_set_ctx_nodb(&context);
    // The certificate is passed as both issuer and subject because it signs itself.
    X509V3_set_ctx(&context, certificate, certificate, nullptr, nullptr, 0);
    X509_EXTENSION* extension = X509V3_EXT_conf_nid(nullptr, &context, nid, value.c_str());
    Require(extension != nullptr);
    // X509_add_ext stores its own copy, so the parsed extension is freed right after.
    X509_add_ext(certificate, extension, -1);
    X509_EXTENSION_free(extension);
}

}  // namespace

TlsIdentity MakeTestCertificate(const std::filesystem::path& dir, const std::string& name,
                                const std::string& subjectAltName) {
    std::unique_ptr<EVP_PKEY, KeyFree> key(EVP_PKEY_Q_keygen(nullptr, nullptr, "EC", "P-256"));
    std::unique_ptr<X509, CertificateFree> certificate(X509_new());
    Require(key && certificate);
    X509* x = certificate.get();
    // Version value 2 means X.509 v3, the version that carries extensions.
    X509_set_version(x, 2);
    // Static, so successive calls in one process give the serial numbers 1, 2, 3 and so on.
    static long serial = 1;
    ASN1_INTEGER_set(X509_get_serialNumber(x), serial++);
    // Valid from one minute back until one hour ahead.
    X509_gmtime_adj(X509_getm_notBefore(x), -60);
    X509_gmtime_adj(X509_getm_notAfter(x), 3600);
    X509_set_pubkey(x, key.get());
    X509_NAME* subject = X509_get_subject_name(x);
    X509_NAME_add_entry_by_txt(subject, "CN", MBSTRING_ASC,
                               reinterpret_cast<const unsigned char*>(name.c_str()), -1, -1, 0);
    // Issuer and subject are the same name, which makes the certificate its own authority.
    X509_set_issuer_name(x, subject);
    AddExtension(x, NID_basic_constraints, "critical,CA:TRUE");
    // CA:TRUE together with keyCertSign lets the .crt file serve as the CA file that trusts this
    // same certificate.
    AddExtension(x, NID_key_usage, "critical,digitalSignature,keyCertSign");
    AddExtension(x, NID_subject_alt_name, subjectAltName);
    Require(X509_sign(x, key.get(), EVP_sha256()) > 0);

    TlsIdentity identity{(dir / (name + ".crt")).string(), (dir / (name + ".key")).string()};
    std::unique_ptr<std::FILE, FileClose> crt(std::fopen(identity.certificateFile.c_str(), "w"));
    std::unique_ptr<std::FILE, FileClose> pem(std::fopen(identity.keyFile.c_str(), "w"));
    // Both files are opened before anything is written; they are closed, and so flushed, when the
    // unique_ptrs go out of scope at return.
    Require(crt && pem && PEM_write_X509(crt.get(), x) == 1 &&
            PEM_write_PrivateKey(pem.get(), key.get(), nullptr, nullptr, 0, nullptr, nullptr) == 1);
    return identity;
}
