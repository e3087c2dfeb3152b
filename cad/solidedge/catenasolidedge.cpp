#include "cad/solidedge/catenasolidedge.h"

#include "cad/solidedge/filtromessaggi.h"

#include <objbase.h>
#include <oleauto.h>

#include <algorithm>
#include <cwchar>
#include <string>

namespace offertix::cad::solidedge {

namespace {

// A VARIANT cleared on every path out of a step: an object it holds is released with it.
class Variante {
public:
    Variante() { VariantInit(&v); }
    ~Variante() { VariantClear(&v); }
    Variante(const Variante&) = delete;
    Variante& operator=(const Variante&) = delete;

    VARIANT v;
};

// The texts of a raised error belong to the caller of Invoke, whether it reads them or not.
void liberaEccezione(EXCEPINFO& eccezione) {
    SysFreeString(eccezione.bstrSource);
    SysFreeString(eccezione.bstrDescription);
    SysFreeString(eccezione.bstrHelpFile);
    eccezione.bstrSource = nullptr;
    eccezione.bstrDescription = nullptr;
    eccezione.bstrHelpFile = nullptr;
}

// A failed step shows no message. Its cause goes to the debugger's output (DebugView shows it)
// for whoever has to find out which member an installation of Solid Edge refuses.
bool traccia(const wchar_t* membro, HRESULT esito) {
    wchar_t testo[160];
    std::swprintf(testo, sizeof testo / sizeof *testo, L"Offertix: Solid Edge, %ls: 0x%08lX\n", membro,
                  static_cast<unsigned long>(esito));
    OutputDebugStringW(testo);
    return false;
}

// The dispatch identifier of a member; a miss is traced under `chiamata` (the member's name by
// default).
std::optional<DISPID> identificativo(IDispatch* oggetto, const wchar_t* chiamata,
                                     const wchar_t* nome = nullptr) {
    if (!nome)
        nome = chiamata;
    std::wstring copia(nome); // GetIDsOfNames takes writable names
    LPOLESTR nomi[] = {copia.data()};
    DISPID id = DISPID_UNKNOWN;
    const HRESULT esito = oggetto->GetIDsOfNames(IID_NULL, nomi, 1, LOCALE_USER_DEFAULT, &id);
    if (FAILED(esito)) {
        traccia(chiamata, esito);
        return std::nullopt;
    }
    return id;
}

// Calls a member as a property get or a method, as late-bound Visual Basic does, with no
// argument or one positional argument. The result lands in `risultato`; a failure is traced
// under `chiamata` and its HRESULT returned, so that the caller can tell a refusal of the
// arguments from any other failure.
HRESULT chiama(IDispatch* oggetto, const wchar_t* chiamata, DISPID id, VARIANTARG* argomento,
               Variante& risultato) {
    DISPPARAMS parametri{argomento, nullptr, argomento ? 1u : 0u, 0u};
    EXCEPINFO eccezione{};
    UINT argomentoErrato = 0;
    const HRESULT esito =
        oggetto->Invoke(id, IID_NULL, LOCALE_USER_DEFAULT, DISPATCH_METHOD | DISPATCH_PROPERTYGET, &parametri,
                        &risultato.v, &eccezione, &argomentoErrato);
    liberaEccezione(eccezione);
    if (FAILED(esito))
        traccia(chiamata, esito);
    return esito;
}

// The answers of a member that exists but does not take the call as it was made: the shape of
// the call is wrong (arguments, or a collection's default member that is not there), so the
// same member asked in another shape may answer. Any other failure (an error raised, an index
// out of range) would be the same whatever the shape.
bool rifiutaLaForma(HRESULT esito) {
    return esito == DISP_E_BADPARAMCOUNT || esito == DISP_E_PARAMNOTOPTIONAL ||
           esito == DISP_E_TYPEMISMATCH || esito == DISP_E_MEMBERNOTFOUND;
}

// Reads a member that takes no argument, converted to `tipo` as Visual Basic converts it.
bool leggi(IDispatch* oggetto, const wchar_t* nome, VARTYPE tipo, Variante& valore) {
    const auto id = identificativo(oggetto, nome);
    if (!id)
        return false;
    Variante risultato;
    if (FAILED(chiama(oggetto, nome, *id, nullptr, risultato)))
        return false;
    const HRESULT esito = VariantChangeType(&valore.v, &risultato.v, 0, tipo);
    return SUCCEEDED(esito) || traccia(nome, esito);
}

// The object a member gave, with its reference moved to the caller; nullptr when the result is
// no object (Nothing, a number, an error).
IDispatch* comeOggetto(const wchar_t* chiamata, Variante& risultato) {
    Variante oggetto;
    const HRESULT esito = VariantChangeType(&oggetto.v, &risultato.v, 0, VT_DISPATCH);
    if (FAILED(esito) || oggetto.v.vt != VT_DISPATCH || !oggetto.v.pdispVal) {
        traccia(chiamata, FAILED(esito) ? esito : E_POINTER);
        return nullptr;
    }
    IDispatch* preso = oggetto.v.pdispVal;
    oggetto.v.pdispVal = nullptr;
    oggetto.v.vt = VT_EMPTY;
    return preso;
}

// Calls a member that gives an object. Returns the call's HRESULT (S_OK with `preso` null when
// the answer was no object); `preso` holds a reference for the caller.
HRESULT prendi(IDispatch* oggetto, const std::wstring& chiamata, DISPID id, VARIANTARG* argomento,
               IDispatch*& preso) {
    preso = nullptr;
    Variante risultato;
    const HRESULT esito = chiama(oggetto, chiamata.c_str(), id, argomento, risultato);
    if (SUCCEEDED(esito))
        preso = comeOggetto(chiamata.c_str(), risultato);
    return esito;
}

// The text of a call with its argument, as the debugger lines give it: "Models(1)".
std::wstring conArgomento(const wchar_t* chiamata, long argomento) {
    return std::wstring(chiamata) + L"(" + std::to_wstring(argomento) + L")";
}

VARIANTARG intero16(std::int16_t valore) {
    VARIANTARG argomento;
    VariantInit(&argomento);
    argomento.vt = VT_I2;
    argomento.iVal = valore;
    return argomento;
}

// The item of a collection: its default member with the argument, else Item by name.
// `nomeCollezione` names the collection in the debugger lines ("Models").
IDispatch* elemento(IDispatch* collezione, const wchar_t* nomeCollezione, std::int16_t indice) {
    const std::wstring nome(nomeCollezione);
    VARIANTARG argomento = intero16(indice);
    IDispatch* preso = nullptr;
    const HRESULT esito = prendi(collezione, conArgomento((nome + L".<default>").c_str(), indice),
                                 DISPID_VALUE, &argomento, preso);
    if (SUCCEEDED(esito) || !rifiutaLaForma(esito))
        return preso;
    const auto item = identificativo(collezione, (nome + L".Item").c_str(), L"Item");
    if (!item)
        return nullptr;
    argomento = intero16(indice);
    prendi(collezione, conArgomento((nome + L".Item").c_str(), indice), *item, &argomento, preso);
    return preso;
}

// A handle is the address of the interface it holds a reference to.
std::vector<IDispatch*>::const_iterator cerca(const std::vector<IDispatch*>& vivi, std::uint64_t oggetto) {
    return std::find_if(vivi.begin(), vivi.end(), [oggetto](IDispatch* vivo) {
        return reinterpret_cast<std::uintptr_t>(vivo) == oggetto;
    });
}

} // namespace

CatenaSolidEdge::CatenaSolidEdge() : m_filtro(new FiltroMessaggi) {}

CatenaSolidEdge::~CatenaSolidEdge() {
    while (!m_vivi.empty()) {
        m_vivi.back()->Release();
        m_vivi.pop_back();
    }
    m_perNome.clear();
    chiudiSessioneSeVuota();
    m_filtro->Release();
}

bool CatenaSolidEdge::apriSessione() {
    if (m_sessione)
        return true;
    const HRESULT com = CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED);
    // A thread already in the multithreaded apartment can still call, without a message filter.
    if (FAILED(com) && com != RPC_E_CHANGED_MODE)
        return false;
    m_com = SUCCEEDED(com);
    m_precedente = nullptr;
    m_filtroAttivo = m_com && SUCCEEDED(CoRegisterMessageFilter(m_filtro, &m_precedente));
    m_sessione = true;
    return true;
}

void CatenaSolidEdge::chiudiSessioneSeVuota() {
    if (!m_sessione || !m_vivi.empty())
        return;
    if (m_filtroAttivo) {
        // COM keeps its own reference to the filter put back; ours goes.
        CoRegisterMessageFilter(m_precedente, nullptr);
        if (m_precedente)
            m_precedente->Release();
    }
    m_precedente = nullptr;
    m_filtroAttivo = false;
    if (m_com)
        CoUninitialize();
    m_com = false;
    m_sessione = false;
}

IDispatch* CatenaSolidEdge::trova(Oggetto oggetto) const {
    const auto it = cerca(m_vivi, oggetto);
    return it == m_vivi.end() ? nullptr : *it;
}

CatenaSolidEdge::Oggetto CatenaSolidEdge::tieni(IDispatch* oggetto) {
    m_vivi.push_back(oggetto);
    return reinterpret_cast<std::uintptr_t>(oggetto);
}

void CatenaSolidEdge::rilascia(Oggetto oggetto) {
    const auto it = cerca(m_vivi, oggetto);
    if (it == m_vivi.end())
        return;
    IDispatch* vivo = *it;
    m_vivi.erase(it);
    // The same object may have been given twice; what is known of it goes with the last hold.
    if (std::find(m_vivi.begin(), m_vivi.end(), vivo) == m_vivi.end())
        std::erase_if(m_perNome, [vivo](const auto& voce) { return voce.first == vivo; });
    vivo->Release();
    chiudiSessioneSeVuota();
}

std::optional<CatenaSolidEdge::Oggetto> CatenaSolidEdge::collega() {
    if (!apriSessione())
        return std::nullopt;
    IDispatch* trovata = nullptr;
    CLSID classeApplicazione;
    HRESULT esito = CLSIDFromProgID(classe, &classeApplicazione);
    if (SUCCEEDED(esito)) {
        IUnknown* attiva = nullptr;
        esito = GetActiveObject(classeApplicazione, nullptr, &attiva);
        if (SUCCEEDED(esito) && attiva) {
            esito = attiva->QueryInterface(IID_IDispatch, reinterpret_cast<void**>(&trovata));
            if (FAILED(esito))
                trovata = nullptr;
            attiva->Release();
        }
    }
    if (!trovata) {
        traccia(classe, FAILED(esito) ? esito : E_POINTER);
        chiudiSessioneSeVuota();
        return std::nullopt;
    }
    return tieni(trovata);
}

std::optional<CatenaSolidEdge::Oggetto> CatenaSolidEdge::figlio(Oggetto da, const wchar_t* nome) {
    IDispatch* oggetto = trova(da);
    if (!oggetto)
        return std::nullopt;
    const auto id = identificativo(oggetto, nome);
    if (!id)
        return std::nullopt;
    IDispatch* preso = nullptr;
    prendi(oggetto, nome, *id, nullptr, preso);
    if (!preso)
        return std::nullopt;
    return tieni(preso);
}

std::optional<double> CatenaSolidEdge::numero(Oggetto da, const wchar_t* nome) {
    IDispatch* oggetto = trova(da);
    Variante doppio;
    if (!oggetto || !leggi(oggetto, nome, VT_R8, doppio))
        return std::nullopt;
    return doppio.v.dblVal;
}

std::optional<CatenaSolidEdge::Oggetto> CatenaSolidEdge::documentoAttivo(Oggetto applicazione) {
    return figlio(applicazione, L"ActiveDocument");
}

std::optional<CatenaSolidEdge::Oggetto> CatenaSolidEdge::modelli(Oggetto documento, std::int16_t indice) {
    IDispatch* oggetto = trova(documento);
    if (!oggetto)
        return std::nullopt;
    const auto id = identificativo(oggetto, L"Models");
    if (!id)
        return std::nullopt;
    const std::wstring chiamata = conArgomento(L"Models", indice);
    VARIANTARG argomento = intero16(indice);
    IDispatch* preso = nullptr;
    const HRESULT esito = prendi(oggetto, chiamata, *id, &argomento, preso);
    if (FAILED(esito)) {
        if (!rifiutaLaForma(esito))
            return std::nullopt;
        // Models as a property without an argument: the collection.
        prendi(oggetto, L"Models", *id, nullptr, preso);
    } else if (preso && identificativo(preso, (chiamata + L".Body").c_str(), L"Body")) {
        return tieni(preso); // a model knows its body
    }
    // A collection (the argument went unused, or Models took none): its item, and it goes.
    if (!preso)
        return std::nullopt;
    IDispatch* modello = elemento(preso, L"Models", indice);
    preso->Release();
    if (!modello)
        return std::nullopt;
    return tieni(modello);
}

std::optional<CatenaSolidEdge::Oggetto> CatenaSolidEdge::corpo(Oggetto modello) {
    return figlio(modello, L"Body");
}

std::optional<double> CatenaSolidEdge::volume(Oggetto corpo) {
    return numero(corpo, L"Volume");
}

std::optional<CatenaSolidEdge::Oggetto> CatenaSolidEdge::facce(Oggetto corpo, std::int16_t argomento) {
    IDispatch* oggetto = trova(corpo);
    if (!oggetto)
        return std::nullopt;
    const auto id = identificativo(oggetto, L"Faces");
    if (!id)
        return std::nullopt;
    VARIANTARG valore = intero16(argomento);
    IDispatch* preso = nullptr;
    const HRESULT esito = prendi(oggetto, conArgomento(L"Faces", argomento), *id, &valore, preso);
    // Faces as a property without an argument: the collection of all the faces.
    if (FAILED(esito) && rifiutaLaForma(esito))
        prendi(oggetto, L"Faces", *id, nullptr, preso);
    if (!preso)
        return std::nullopt;
    return tieni(preso);
}

std::optional<std::int32_t> CatenaSolidEdge::conta(Oggetto facce) {
    IDispatch* collezione = trova(facce);
    Variante intero;
    if (!collezione || !leggi(collezione, L"Count", VT_I4, intero))
        return std::nullopt;
    return std::int32_t(intero.v.lVal);
}

std::optional<CatenaSolidEdge::Oggetto> CatenaSolidEdge::faccia(Oggetto facce, std::int32_t indice) {
    IDispatch* collezione = trova(facce);
    if (!collezione)
        return std::nullopt;
    LONG posizione = indice; // by reference, as Visual Basic passes a variable
    VARIANTARG valore;
    VariantInit(&valore);
    valore.vt = VT_I4 | VT_BYREF;
    valore.plVal = &posizione;
    IDispatch* preso = nullptr;
    auto perNome = std::find_if(m_perNome.begin(), m_perNome.end(),
                                [collezione](const auto& voce) { return voce.first == collezione; });
    if (perNome == m_perNome.end()) {
        const HRESULT esito =
            prendi(collezione, conArgomento(L"Faces.<default>", indice), DISPID_VALUE, &valore, preso);
        if (SUCCEEDED(esito) || !rifiutaLaForma(esito))
            return preso ? std::optional(tieni(preso)) : std::nullopt;
        // No default member that takes the index: Item, for this face and the ones after it.
        const auto item = identificativo(collezione, L"Faces.Item", L"Item");
        if (!item)
            return std::nullopt;
        perNome = m_perNome.insert(m_perNome.end(), {collezione, *item});
    }
    posizione = indice;
    prendi(collezione, conArgomento(L"Faces.Item", indice), DISPID(perNome->second), &valore, preso);
    if (!preso)
        return std::nullopt;
    return tieni(preso);
}

std::optional<double> CatenaSolidEdge::area(Oggetto faccia) {
    return numero(faccia, L"Area");
}

} // namespace offertix::cad::solidedge
