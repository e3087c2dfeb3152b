#include "cad/solidedge/filtromessaggi.h"

namespace offertix::cad::solidedge {

HRESULT STDMETHODCALLTYPE FiltroMessaggi::QueryInterface(REFIID iid, void** oggetto) {
    if (!oggetto)
        return E_POINTER;
    if (IsEqualIID(iid, IID_IUnknown) || IsEqualIID(iid, IID_IMessageFilter)) {
        *oggetto = static_cast<IMessageFilter*>(this);
        AddRef();
        return S_OK;
    }
    *oggetto = nullptr;
    return E_NOINTERFACE;
}

ULONG STDMETHODCALLTYPE FiltroMessaggi::AddRef() {
    return ULONG(InterlockedIncrement(&m_riferimenti));
}

ULONG STDMETHODCALLTYPE FiltroMessaggi::Release() {
    const LONG rimasti = InterlockedDecrement(&m_riferimenti);
    if (rimasti == 0)
        delete this;
    return ULONG(rimasti);
}

// The program serves no calls of its own: whatever comes in is handled as usual.
DWORD STDMETHODCALLTYPE FiltroMessaggi::HandleInComingCall(DWORD, HTASK, DWORD, LPINTERFACEINFO) {
    return SERVERCALL_ISHANDLED;
}

// "Retry later" is the busy application's answer: retry however long it has been busy.
// A plain rejection will not change by waiting: cancel, and the call fails.
DWORD STDMETHODCALLTYPE FiltroMessaggi::RetryRejectedCall(HTASK, DWORD, DWORD rifiuto) {
    if (rifiuto == SERVERCALL_RETRYLATER)
        return attesaRiprova;
    return DWORD(-1);
}

DWORD STDMETHODCALLTYPE FiltroMessaggi::MessagePending(HTASK, DWORD, DWORD) {
    return PENDINGMSG_WAITDEFPROCESS;
}

} // namespace offertix::cad::solidedge
