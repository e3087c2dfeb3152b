#pragma once
// FiltroMessaggi: the COM message filter of a Solid Edge reading. A busy Solid Edge answers a
// call with "retry later" while it shows a dialog or recomputes a model; the filter has COM retry
// such a call until the application takes it, with no time limit, as the reading itself has none.
// A call the application refuses for good is cancelled, so that step fails like any other.
// While a call waits, COM's default handling keeps the windows painting and holds off the input.
// No Qt here: the cross-compiled test links this file on its own.

#include <objbase.h>

namespace offertix::cad::solidedge {

class FiltroMessaggi final : public IMessageFilter {
public:
    // Milliseconds COM waits before it retries a call the busy application rejected.
    static constexpr DWORD attesaRiprova = 100;

    // The new filter holds one reference, owned by the caller (Release() to let go of it).
    FiltroMessaggi() = default;
    FiltroMessaggi(const FiltroMessaggi&) = delete;
    FiltroMessaggi& operator=(const FiltroMessaggi&) = delete;

    HRESULT STDMETHODCALLTYPE QueryInterface(REFIID iid, void** oggetto) override;
    ULONG STDMETHODCALLTYPE AddRef() override;
    ULONG STDMETHODCALLTYPE Release() override;

    DWORD STDMETHODCALLTYPE HandleInComingCall(DWORD tipo, HTASK chiamante, DWORD tempo,
                                               LPINTERFACEINFO interfaccia) override;
    DWORD STDMETHODCALLTYPE RetryRejectedCall(HTASK chiamato, DWORD tempo, DWORD rifiuto) override;
    DWORD STDMETHODCALLTYPE MessagePending(HTASK chiamato, DWORD tempo, DWORD tipo) override;

private:
    ~FiltroMessaggi() = default;
    LONG m_riferimenti = 1;
};

} // namespace offertix::cad::solidedge
