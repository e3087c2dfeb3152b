// provasolidedge: the Solid Edge chain against serverfinto, under wine. Each scenario reads the
// volume and the surface the way LeggiVolume and LeggiSuperficie do (their rules are tested with
// the fake chain; here the COM calls are under test), then looks into the stand-in server: every
// object let go of, no call with the wrong argument types beyond the ones the shape of its
// object model refuses on purpose. Prints one line per check and exits 0 only when all of them
// hold. (The debugger lines of each scenario are checked by prova.sh.)
//
//   provasolidedge filtro     the message filter alone
//   provasolidedge assente    Solid Edge not installed: the attach message and 0
//   provasolidedge spento     installed (its class name registered) but not running: the same
//   provasolidedge normale    the box: 2 dm3 and 6 dm2
//   provasolidedge collezione Models and Faces as collections without an argument: 2 and 6
//   provasolidedge solo-item  the same, collections with Item and no default member: 2 and 6
//   provasolidedge ignora     Models takes the argument but gives the collection: 2 and 6
//   provasolidedge faccia3    the area of the third face fails: 2 and 5.4
//   provasolidedge vuoto      no active document: 0 and 0, no message

#include "cad/solidedge/catenasolidedge.h"
#include "cad/solidedge/filtromessaggi.h"

#include <objbase.h>
#include <oleauto.h>

#include <cstdio>
#include <cstring>
#include <optional>
#include <string>
#include <vector>

using offertix::cad::solidedge::CatenaSolidEdge;
using offertix::cad::solidedge::FiltroMessaggi;
using Oggetto = CatenaSolidEdge::Oggetto;

namespace {

int fallite = 0;

void verifica(bool riuscita, const std::string& cosa) {
    std::printf("%s: %s\n", riuscita ? "ok" : "FALLITA", cosa.c_str());
    if (!riuscita)
        ++fallite;
}

// The general form in which the sheet shows a reading.
std::string testo(double valore) {
    char buffer[64];
    std::snprintf(buffer, sizeof buffer, "%.15G", valore);
    return buffer;
}

struct Lettura {
    std::optional<std::string> messaggio; // the attach message, when the attach failed
    double valore = 0;
};

std::string messaggioCollegamento() {
    return std::string(CatenaSolidEdge::applicazione) + " deve essere attivo !";
}

// Lets go of the objects of a reading, last first, whatever step failed.
void rilasciaTutti(CatenaSolidEdge& catena, std::vector<Oggetto>& presi) {
    for (auto it = presi.rbegin(); it != presi.rend(); ++it)
        catena.rilascia(*it);
    presi.clear();
}

std::optional<Oggetto> corpo(CatenaSolidEdge& catena, std::vector<Oggetto>& presi, Oggetto applicazione) {
    const auto documento = catena.documentoAttivo(applicazione);
    if (!documento)
        return std::nullopt;
    presi.push_back(*documento);
    const auto modello = catena.modelli(*documento, 1);
    if (!modello)
        return std::nullopt;
    presi.push_back(*modello);
    const auto c = catena.corpo(*modello);
    if (c)
        presi.push_back(*c);
    return c;
}

Lettura leggiVolume(CatenaSolidEdge& catena) {
    const auto applicazione = catena.collega();
    if (!applicazione)
        return {messaggioCollegamento(), 0};
    std::vector<Oggetto> presi{*applicazione};
    double v = 0;
    if (const auto c = corpo(catena, presi, *applicazione))
        v = catena.volume(*c).value_or(0);
    rilasciaTutti(catena, presi);
    return {std::nullopt, v * 1000};
}

Lettura leggiSuperficie(CatenaSolidEdge& catena) {
    const auto applicazione = catena.collega();
    if (!applicazione)
        return {messaggioCollegamento(), 0};
    std::vector<Oggetto> presi{*applicazione};
    double s = 0;
    if (const auto c = corpo(catena, presi, *applicazione)) {
        if (const auto facce = catena.facce(*c, 1)) {
            presi.push_back(*facce);
            if (const auto n = catena.conta(*facce)) {
                for (std::int32_t i = 1; i <= *n; ++i) {
                    const auto f = catena.faccia(*facce, i);
                    if (!f)
                        continue;
                    if (const auto a = catena.area(*f))
                        s = (*a * 100) + s;
                    catena.rilascia(*f);
                }
            }
        }
    }
    rilasciaTutti(catena, presi);
    return {std::nullopt, (s * 60) / 100};
}

void verificaLettura(const Lettura& lettura, const char* cosa, const std::string& attesa, bool conMessaggio) {
    verifica(lettura.messaggio.has_value() == conMessaggio,
             std::string(cosa) + (conMessaggio ? ": attach message shown" : ": no message"));
    if (lettura.messaggio)
        verifica(*lettura.messaggio == "Solid Edge deve essere attivo !",
                 std::string(cosa) + ": message \"" + *lettura.messaggio + "\"");
    verifica(testo(lettura.valore) == attesa,
             std::string(cosa) + " " + testo(lettura.valore) + ", expected " + attesa);
}

// A filter of the test's own, to see that a reading puts back the one it found.
class FiltroSpia final : public IMessageFilter {
public:
    HRESULT STDMETHODCALLTYPE QueryInterface(REFIID iid, void** oggetto) override {
        if (IsEqualIID(iid, IID_IUnknown) || IsEqualIID(iid, IID_IMessageFilter)) {
            *oggetto = this;
            return S_OK;
        }
        *oggetto = nullptr;
        return E_NOINTERFACE;
    }
    ULONG STDMETHODCALLTYPE AddRef() override { return 2; } // lives on the stack of the test
    ULONG STDMETHODCALLTYPE Release() override { return 1; }
    DWORD STDMETHODCALLTYPE HandleInComingCall(DWORD, HTASK, DWORD, LPINTERFACEINFO) override {
        return SERVERCALL_ISHANDLED;
    }
    DWORD STDMETHODCALLTYPE RetryRejectedCall(HTASK, DWORD, DWORD) override { return DWORD(-1); }
    DWORD STDMETHODCALLTYPE MessagePending(HTASK, DWORD, DWORD) override { return PENDINGMSG_WAITDEFPROCESS; }
};

// The filter registered now, left in place.
IMessageFilter* filtroAttuale() {
    IMessageFilter* attuale = nullptr;
    CoRegisterMessageFilter(nullptr, &attuale);
    CoRegisterMessageFilter(attuale, nullptr);
    if (attuale)
        attuale->Release();
    return attuale;
}

// True when a filter has the busy application's calls retried, however long it has been busy.
bool riprovaSenzaLimite(IMessageFilter* filtro) {
    const DWORD subito = filtro->RetryRejectedCall(nullptr, 0, SERVERCALL_RETRYLATER);
    const DWORD dopoOre = filtro->RetryRejectedCall(nullptr, 10u * 3600u * 1000u, SERVERCALL_RETRYLATER);
    return subito != DWORD(-1) && dopoOre != DWORD(-1);
}

void scenarioFiltro() {
    auto* filtro = new FiltroMessaggi;
    verifica(riprovaSenzaLimite(filtro),
             "a call the busy application rejects is retried, with no time limit");
    verifica(filtro->RetryRejectedCall(nullptr, 0, SERVERCALL_REJECTED) == DWORD(-1),
             "a call the application refuses for good is cancelled");
    verifica(filtro->HandleInComingCall(CALLTYPE_TOPLEVEL, nullptr, 0, nullptr) == SERVERCALL_ISHANDLED,
             "incoming calls are handled");
    verifica(filtro->MessagePending(nullptr, 0, PENDINGMSG_WAITDEFPROCESS) == PENDINGMSG_WAITDEFPROCESS,
             "messages during a call get COM's default handling");
    IMessageFilter* come = nullptr;
    verifica(SUCCEEDED(filtro->QueryInterface(IID_IMessageFilter, reinterpret_cast<void**>(&come))) &&
                 come == filtro,
             "the filter answers as IMessageFilter");
    if (come)
        come->Release();
    verifica(filtro->Release() == 0, "the last reference frees the filter");
}

// The stand-in server's application, reached without the chain, to look into it.
IDispatch* serverFinto() {
    CLSID classe;
    IUnknown* attivo = nullptr;
    IDispatch* applicazione = nullptr;
    if (FAILED(CLSIDFromProgID(CatenaSolidEdge::classe, &classe)) ||
        FAILED(GetActiveObject(classe, nullptr, &attivo)))
        return nullptr;
    attivo->QueryInterface(IID_IDispatch, reinterpret_cast<void**>(&applicazione));
    attivo->Release();
    return applicazione;
}

HRESULT invoca(IDispatch* oggetto, const wchar_t* nome, VARIANTARG* argomento, VARIANT& risultato) {
    std::wstring copia(nome);
    LPOLESTR nomi[] = {copia.data()};
    DISPID id;
    HRESULT esito = oggetto->GetIDsOfNames(IID_NULL, nomi, 1, LOCALE_USER_DEFAULT, &id);
    if (FAILED(esito))
        return esito;
    DISPPARAMS parametri{argomento, nullptr, argomento ? 1u : 0u, 0u};
    EXCEPINFO eccezione{};
    esito = oggetto->Invoke(id, IID_NULL, LOCALE_USER_DEFAULT, DISPATCH_METHOD | DISPATCH_PROPERTYGET,
                            &parametri, &risultato, &eccezione, nullptr);
    SysFreeString(eccezione.bstrSource);
    SysFreeString(eccezione.bstrDescription);
    SysFreeString(eccezione.bstrHelpFile);
    return esito;
}

long intero(IDispatch* applicazione, const wchar_t* nome) {
    VARIANT risultato;
    VariantInit(&risultato);
    if (FAILED(invoca(applicazione, nome, nullptr, risultato)) || risultato.vt != VT_I4)
        return -1;
    return risultato.lVal;
}

// The server has nothing left that a reading obtained, and every call had the right types and
// reached a member that exists, but for the refusals the test expects.
void verificaServer(const char* dopo, long erroriAttesi = 0, long mancantiAttesi = 0) {
    IDispatch* applicazione = serverFinto();
    verifica(applicazione != nullptr, std::string("the stand-in server is reachable after ") + dopo);
    if (!applicazione)
        return;
    verifica(intero(applicazione, L"OggettiVivi") == 0,
             std::string("the server holds no object after ") + dopo);
    const long errori = intero(applicazione, L"ErroriTipo");
    verifica(errori == erroriAttesi, std::string("calls refused for their arguments after ") + dopo + ": " +
                                         std::to_string(errori) + ", expected " +
                                         std::to_string(erroriAttesi));
    const long mancanti = intero(applicazione, L"MembriMancanti");
    verifica(mancanti == mancantiAttesi, std::string("calls of missing members after ") + dopo + ": " +
                                             std::to_string(mancanti) + ", expected " +
                                             std::to_string(mancantiAttesi));
    applicazione->Release();
}

// The stand-in really refuses a wrong argument type: Models with a 32-bit 1 fails.
void verificaServerRigoroso() {
    IDispatch* applicazione = serverFinto();
    if (!applicazione) {
        verifica(false, "the stand-in server is reachable");
        return;
    }
    VARIANT documento;
    VariantInit(&documento);
    const bool conDocumento =
        SUCCEEDED(invoca(applicazione, L"ActiveDocument", nullptr, documento)) && documento.vt == VT_DISPATCH;
    verifica(conDocumento, "the stand-in has an active document");
    if (conDocumento) {
        VARIANTARG uno;
        VariantInit(&uno);
        uno.vt = VT_I4;
        uno.lVal = 1;
        VARIANT modello;
        VariantInit(&modello);
        verifica(invoca(documento.pdispVal, L"Models", &uno, modello) == DISP_E_TYPEMISMATCH,
                 "the stand-in refuses Models with a 32-bit argument");
        VariantClear(&modello);
    }
    VariantClear(&documento);
    applicazione->Release();
    verificaServer("a call with the wrong type", 1);
}

// A reading between the test's own filter and its check that the filter is back.
template <typename F> Lettura conFiltroSpia(F lettura) {
    FiltroSpia spia;
    IMessageFilter* prima = nullptr;
    CoRegisterMessageFilter(&spia, &prima);
    const Lettura l = lettura();
    verifica(filtroAttuale() == &spia, "the reading put back the message filter it found");
    CoRegisterMessageFilter(prima, nullptr);
    if (prima)
        prima->Release();
    return l;
}

void scenarioNormale() {
    // The thread has not joined COM: the chain joins it for the reading and leaves it after.
    {
        CatenaSolidEdge catena;
        verificaLettura(leggiVolume(catena), "volume", "2", false);
        verifica(catena.vivi() == 0, "the chain holds nothing after the volume");
    }
    verifica(CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED) == S_OK,
             "COM left as the reading found it (not joined)");

    // As on the GUI thread: already a single-threaded apartment, with a filter of its own.
    CatenaSolidEdge catena;
    verificaLettura(conFiltroSpia([&] { return leggiSuperficie(catena); }), "surface", "6", false);
    verifica(catena.vivi() == 0, "the chain holds nothing after the surface");
    verificaServer("the readings");

    // During a reading the chain's own filter is registered.
    if (const auto applicazione = catena.collega()) {
        IMessageFilter* attuale = filtroAttuale();
        verifica(attuale != nullptr && riprovaSenzaLimite(attuale),
                 "while attached, the busy application's calls are retried");
        catena.rilascia(*applicazione);
    } else {
        verifica(false, "attach a second time");
    }
    verifica(catena.vivi() == 0, "the chain holds nothing after the attach");
    verificaServerRigoroso();
    CoUninitialize();
}

// A shape of the object model other than Models(1) and Faces(1): the readings find the model and the faces
// all the same, and let go of every collection they went through. `errori` and `mancanti` are
// the calls the shape refuses: one per try of Models(1) and Faces(1) without their use, one per
// default member that is missing (once per collection, not once per face).
void scenarioForma(long errori, long mancanti) {
    CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED);
    CatenaSolidEdge catena;
    verificaLettura(leggiVolume(catena), "volume", "2", false);
    verifica(catena.vivi() == 0, "the chain holds nothing after the volume");
    verificaLettura(leggiSuperficie(catena), "surface", "6", false);
    verifica(catena.vivi() == 0, "the chain holds nothing after the surface");
    verificaServer("the readings", errori, mancanti);
    CoUninitialize();
}

void scenarioFaccia3() {
    CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED);
    CatenaSolidEdge catena;
    verificaLettura(leggiVolume(catena), "volume", "2", false);
    verificaLettura(leggiSuperficie(catena), "surface without the third face", "5.4", false);
    verifica(catena.vivi() == 0, "the chain holds nothing after the readings");
    verificaServer("the readings");
    CoUninitialize();
}

void scenarioVuoto() {
    CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED);
    CatenaSolidEdge catena;
    verificaLettura(leggiVolume(catena), "volume without a document", "0", false);
    verificaLettura(leggiSuperficie(catena), "surface without a document", "0", false);
    verifica(catena.vivi() == 0, "the chain holds nothing after the readings");
    verificaServer("the readings");
    CoUninitialize();
}

// No running instance: the attach message and 0 for both readings, nothing held, the filter
// put back. `installata` says whether the class name is registered, which picks the step that
// fails (CLSIDFromProgID, or GetActiveObject).
void scenarioAssente(bool installata) {
    CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED);
    CLSID classe;
    verifica(SUCCEEDED(CLSIDFromProgID(CatenaSolidEdge::classe, &classe)) == installata,
             installata ? "the class name is registered" : "the class name is not registered");
    CatenaSolidEdge catena;
    verificaLettura(conFiltroSpia([&] { return leggiVolume(catena); }), "volume", "0", true);
    verificaLettura(leggiSuperficie(catena), "surface", "0", true);
    verifica(catena.vivi() == 0, "the chain holds nothing after a failed attach");
    CoUninitialize();
}

} // namespace

int main(int argc, char** argv) {
    const char* scenario = argc > 1 ? argv[1] : "";
    if (std::strcmp(scenario, "filtro") == 0)
        scenarioFiltro();
    else if (std::strcmp(scenario, "assente") == 0)
        scenarioAssente(false);
    else if (std::strcmp(scenario, "spento") == 0)
        scenarioAssente(true);
    else if (std::strcmp(scenario, "normale") == 0)
        scenarioNormale();
    else if (std::strcmp(scenario, "collezione") == 0)
        scenarioForma(3, 0);
    else if (std::strcmp(scenario, "solo-item") == 0)
        scenarioForma(3, 3);
    else if (std::strcmp(scenario, "ignora") == 0)
        scenarioForma(0, 0);
    else if (std::strcmp(scenario, "faccia3") == 0)
        scenarioFaccia3();
    else if (std::strcmp(scenario, "vuoto") == 0)
        scenarioVuoto();
    else {
        std::fprintf(stderr,
                     "uso: provasolidedge filtro|assente|spento|normale|collezione|solo-item|ignora|faccia3|"
                     "vuoto\n");
        return 2;
    }
    std::fflush(stdout);
    return fallite == 0 ? 0 : 1;
}
