#include "platform/doc_reader.h"

#ifdef _WIN32
#include <windows.h>
#include <oleauto.h>

#include <atomic>
#include <thread>
#include <vector>
#endif

namespace verdolina::platform {

#ifndef _WIN32

namespace {

class NoWord final : public DocReader {
public:
    bool available() override { return false; }
    std::u16string read(const std::filesystem::path&) override { throw DocReadError("Word is not available"); }
};

} // namespace

std::unique_ptr<DocReader> make_word_reader(std::chrono::milliseconds) { return std::make_unique<NoWord>(); }

#else

namespace {

void check(HRESULT hr, const char* what)
{
    if (FAILED(hr))
        throw DocReadError(std::string(what) + " failed");
}

// Late-bound calls on one IDispatch, each argument a VARIANT.
class Dispatch {
public:
    explicit Dispatch(IDispatch* d = nullptr) : d_(d) {}
    ~Dispatch()
    {
        if (d_)
            d_->Release();
    }
    Dispatch(Dispatch&& o) noexcept : d_(o.d_) { o.d_ = nullptr; }
    Dispatch(const Dispatch&) = delete;
    Dispatch& operator=(const Dispatch&) = delete;
    IDispatch* get() const { return d_; }

    // Named arguments are given in `names` (after the positional ones in
    // `args`, which hold the named values last, in COM's reverse order).
    VARIANT call(const wchar_t* member, WORD flags, std::vector<VARIANT> args = {},
                 const std::vector<const wchar_t*>& names = {})
    {
        std::vector<LPOLESTR> all{const_cast<LPOLESTR>(member)};
        for (const wchar_t* n : names)
            all.push_back(const_cast<LPOLESTR>(n));
        std::vector<DISPID> ids(all.size());
        check(d_->GetIDsOfNames(IID_NULL, all.data(), UINT(all.size()), LOCALE_USER_DEFAULT, ids.data()),
              "GetIDsOfNames");
        DISPPARAMS params{};
        params.cArgs = UINT(args.size());
        params.rgvarg = args.empty() ? nullptr : args.data();
        DISPID put = DISPID_PROPERTYPUT;
        std::vector<DISPID> named(ids.begin() + 1, ids.end());
        if (flags & DISPATCH_PROPERTYPUT) {
            params.cNamedArgs = 1;
            params.rgdispidNamedArgs = &put;
        } else if (!named.empty()) {
            params.cNamedArgs = UINT(named.size());
            params.rgdispidNamedArgs = named.data();
        }
        VARIANT result;
        VariantInit(&result);
        check(d_->Invoke(ids[0], IID_NULL, LOCALE_USER_DEFAULT, flags, &params, &result, nullptr, nullptr), "Invoke");
        return result;
    }
    Dispatch object(const wchar_t* member)
    {
        VARIANT v = call(member, DISPATCH_PROPERTYGET);
        if (v.vt != VT_DISPATCH || !v.pdispVal)
            throw DocReadError("no object");
        return Dispatch(v.pdispVal);
    }
    void set(const wchar_t* member, VARIANT value) { call(member, DISPATCH_PROPERTYPUT, {value}); }

private:
    IDispatch* d_;
};

VARIANT boolean(bool b)
{
    VARIANT v;
    VariantInit(&v);
    v.vt = VT_BOOL;
    v.boolVal = b ? VARIANT_TRUE : VARIANT_FALSE;
    return v;
}

VARIANT integer(long n)
{
    VARIANT v;
    VariantInit(&v);
    v.vt = VT_I4;
    v.lVal = n;
    return v;
}

// The VARIANT owns the BSTR; the caller clears it after the call.
VARIANT text(const std::wstring& s)
{
    VARIANT v;
    VariantInit(&v);
    v.vt = VT_BSTR;
    v.bstrVal = SysAllocStringLen(s.data(), UINT(s.size()));
    return v;
}

class Word final : public DocReader {
public:
    explicit Word(std::chrono::milliseconds limit) : limit_(limit) {}

    bool available() override
    {
        HKEY key = nullptr;
        if (RegOpenKeyExW(HKEY_CLASSES_ROOT, L"Word.Application", 0, KEY_READ, &key) != ERROR_SUCCESS)
            return false;
        RegCloseKey(key);
        return true;
    }

    std::u16string read(const std::filesystem::path& path) override
    {
        if (FAILED(CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED)))
            throw DocReadError("CoInitialize failed");
        struct Uninit {
            ~Uninit() { CoUninitialize(); }
        } uninit;

        CLSID clsid;
        check(CLSIDFromProgID(L"Word.Application", &clsid), "CLSIDFromProgID");
        IDispatch* raw = nullptr;
        check(CoCreateInstance(clsid, nullptr, CLSCTX_LOCAL_SERVER, IID_IDispatch, reinterpret_cast<void**>(&raw)),
              "CoCreateInstance");
        Dispatch app(raw);

        // A Word that never returns (a dialog on its hidden window) is ended.
        DWORD pid = word_process(app);
        std::atomic<bool> done{false};
        std::thread watchdog([&] {
            const auto until = std::chrono::steady_clock::now() + limit_;
            while (!done && std::chrono::steady_clock::now() < until)
                Sleep(100);
            if (!done && pid)
                if (HANDLE h = OpenProcess(PROCESS_TERMINATE, FALSE, pid)) {
                    TerminateProcess(h, 1);
                    CloseHandle(h);
                }
        });
        struct Stop {
            std::atomic<bool>& done;
            std::thread& t;
            ~Stop()
            {
                done = true;
                t.join();
            }
        } stop{done, watchdog};

        std::u16string out;
        try {
            app.set(L"Visible", boolean(false));
            app.set(L"DisplayAlerts", integer(0));
            // msoAutomationSecurityForceDisable: the document's macros never run.
            app.set(L"AutomationSecurity", integer(3));
            Dispatch documents = app.object(L"Documents");
            const std::wstring file = std::filesystem::absolute(path).wstring();
            // COM takes arguments last first; the named ones follow FileName.
            std::vector<VARIANT> args = {text(L"\x01"), boolean(false), boolean(false), boolean(true), boolean(false),
                                         text(file)};
            VARIANT opened;
            try {
                opened = documents.call(L"Open", DISPATCH_METHOD, args,
                                        {L"PasswordDocument", L"Visible", L"AddToRecentFiles", L"ReadOnly",
                                         L"ConfirmConversions"});
            } catch (...) {
                for (VARIANT& a : args)
                    VariantClear(&a);
                throw;
            }
            for (VARIANT& a : args)
                VariantClear(&a);
            if (opened.vt != VT_DISPATCH || !opened.pdispVal)
                throw DocReadError("Open gave no document");
            Dispatch doc(opened.pdispVal);
            std::exception_ptr failure;
            try {
                Dispatch content = doc.object(L"Content");
                VARIANT t = content.call(L"Text", DISPATCH_PROPERTYGET);
                if (t.vt == VT_BSTR && t.bstrVal)
                    out.assign(reinterpret_cast<const char16_t*>(t.bstrVal), SysStringLen(t.bstrVal));
                VariantClear(&t);
            } catch (...) {
                failure = std::current_exception();
            }
            doc.call(L"Close", DISPATCH_METHOD, {boolean(false)});
            if (failure)
                std::rethrow_exception(failure);
        } catch (const DocReadError&) {
            quit(app);
            throw;
        }
        quit(app);
        return out;
    }

private:
    static DWORD word_process(Dispatch& app)
    {
        try {
            VARIANT h = app.call(L"Hwnd", DISPATCH_PROPERTYGET);
            DWORD pid = 0;
            if (h.vt == VT_I4)
                GetWindowThreadProcessId(reinterpret_cast<HWND>(static_cast<INT_PTR>(h.lVal)), &pid);
            return pid;
        } catch (const DocReadError&) {
            return 0;
        }
    }
    static void quit(Dispatch& app)
    {
        try {
            app.call(L"Quit", DISPATCH_METHOD);
        } catch (const DocReadError&) {
        }
    }

    std::chrono::milliseconds limit_;
};

} // namespace

std::unique_ptr<DocReader> make_word_reader(std::chrono::milliseconds limit) { return std::make_unique<Word>(limit); }

#endif

} // namespace verdolina::platform
