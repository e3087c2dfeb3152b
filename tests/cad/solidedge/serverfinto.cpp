// serverfinto: a stand-in for a running Solid Edge, for the test of the Solid Edge chain under
// wine. An out-of-process automation server that registers its application object in the
// running object table under "SolidEdge.Application" (and the class name under HKCR, where
// CLSIDFromProgID looks it up) and serves one part: a box of 100 x 200 x 100 mm, in m3 and m2.
// Every member checks the argument types it receives the way Solid Edge's members take them; a
// call with the wrong types fails and is counted. Members of its own let the test look in:
// OggettiVivi (objects handed out and not yet released), ErroriTipo (calls refused for their
// arguments) and MembriMancanti (calls of a member the object does not have).
//
// The shape of its object model (--forma):
//   argomento    Models(1) gives the first model, Faces(1) the faces; the face collection's
//                default member takes the index (the default)
//   collezione   Models and Faces take no argument and give collections whose default member
//                and Item take the index
//   solo-item    as collezione, but the collections have no default member, only Item
//   ignora       Models takes the argument and ignores it: it gives the collection
//
//   serverfinto [--forma F] [--senza-documento] [--area-guasta N]
// prints "pronto" once registered and serves until its standard input closes, then revokes its
// registration and prints what was left alive.

#include <objbase.h>
#include <oleauto.h>

#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <cwchar>

namespace {

// The stand-in's own class; a client finds it only through the class name.
const CLSID classeFinta = {0xa4a8cc23, 0xb8a5, 0x4c27, {0xb4, 0xc3, 0x6e, 0x01, 0xa4, 0xc9, 0x9f, 0x9f}};
const wchar_t testoClasse[] = L"{A4A8CC23-B8A5-4C27-B4C3-6E01A4C99F9F}";

std::atomic<long> vivi{0}; // every object but the application
std::atomic<long> erroriTipo{0};
std::atomic<long> membriMancanti{0};
bool senzaDocumento = false;
long areaGuasta = 0; // the face whose area raises an error (0: none)

// The box, in millimetres; its faces in order -x, +x, -y, +y, -z, +z.
constexpr double latoX = 100, latoY = 200, latoZ = 100;
constexpr long numeroFacce = 6;

double areaFaccia(long i) {
    switch ((i - 1) / 2) {
    case 0:
        return latoY * latoZ / 1e6;
    case 1:
        return latoX * latoZ / 1e6;
    default:
        return latoX * latoY / 1e6;
    }
}

enum class Tipo { Applicazione, Documento, Modelli, Modello, Corpo, Facce, Faccia };

enum Forma : unsigned { Argomento = 1, Collezione = 2, SoloItem = 4, Ignora = 8 };
constexpr unsigned tutte = Argomento | Collezione | SoloItem | Ignora;
Forma forma = Argomento;

enum Membro : DISPID {
    Valore = DISPID_VALUE,
    ActiveDocument = 1,
    OggettiVivi,
    ErroriTipo,
    MembriMancanti,
    Models,
    Body,
    Volume,
    Faces,
    Count,
    Item,
    Area,
};

struct Voce {
    Tipo tipo;
    const wchar_t* nome; // nullptr: the default member, reached only by its identifier
    Membro membro;
    VARTYPE argomento;        // VT_EMPTY: takes no argument
    unsigned forme;           // the shapes that have it
    bool facoltativo = false; // the argument may be left out
};

const Voce voci[] = {
    {Tipo::Applicazione, L"ActiveDocument", ActiveDocument, VT_EMPTY, tutte},
    {Tipo::Applicazione, L"OggettiVivi", OggettiVivi, VT_EMPTY, tutte},
    {Tipo::Applicazione, L"ErroriTipo", ErroriTipo, VT_EMPTY, tutte},
    {Tipo::Applicazione, L"MembriMancanti", MembriMancanti, VT_EMPTY, tutte},
    {Tipo::Documento, L"Models", Models, VT_I2, Argomento},
    {Tipo::Documento, L"Models", Models, VT_EMPTY, Collezione | SoloItem},
    {Tipo::Documento, L"Models", Models, VT_I2, Ignora, true},
    {Tipo::Modelli, L"Count", Count, VT_EMPTY, Collezione | SoloItem | Ignora},
    {Tipo::Modelli, nullptr, Valore, VT_I2, Collezione | Ignora},
    {Tipo::Modelli, L"Item", Item, VT_I2, Collezione | SoloItem | Ignora},
    {Tipo::Modello, L"Body", Body, VT_EMPTY, tutte},
    {Tipo::Corpo, L"Volume", Volume, VT_EMPTY, tutte},
    {Tipo::Corpo, L"Faces", Faces, VT_I2, Argomento | Ignora},
    {Tipo::Corpo, L"Faces", Faces, VT_EMPTY, Collezione | SoloItem},
    {Tipo::Facce, L"Count", Count, VT_EMPTY, tutte},
    {Tipo::Facce, nullptr, Valore, VT_I4 | VT_BYREF, Argomento | Collezione | Ignora},
    {Tipo::Facce, L"Item", Item, VT_I4 | VT_BYREF, tutte},
    {Tipo::Faccia, L"Area", Area, VT_EMPTY, tutte},
};

const Voce* voce(Tipo tipo, DISPID id) {
    for (const auto& v : voci)
        if (v.tipo == tipo && v.membro == id && (v.forme & forma))
            return &v;
    return nullptr;
}

HRESULT solleva(EXCEPINFO* eccezione, const wchar_t* testo) {
    if (eccezione) {
        std::memset(eccezione, 0, sizeof *eccezione);
        eccezione->bstrSource = SysAllocString(L"Solid Edge finto");
        eccezione->bstrDescription = SysAllocString(testo);
        eccezione->scode = E_FAIL;
    }
    return DISP_E_EXCEPTION;
}

HRESULT tipoErrato(const Voce& v, const char* cosa, HRESULT esito) {
    ++erroriTipo;
    std::fprintf(stderr, "serverfinto: %ls: %s\n", v.nome, cosa);
    return esito;
}

class Finto final : public IDispatch {
public:
    explicit Finto(Tipo tipo, long indice = 0) : m_tipo(tipo), m_indice(indice) {
        if (tipo != Tipo::Applicazione)
            ++vivi;
    }
    Finto(const Finto&) = delete;
    Finto& operator=(const Finto&) = delete;

    HRESULT STDMETHODCALLTYPE QueryInterface(REFIID iid, void** oggetto) override {
        if (!oggetto)
            return E_POINTER;
        if (IsEqualIID(iid, IID_IUnknown) || IsEqualIID(iid, IID_IDispatch)) {
            *oggetto = static_cast<IDispatch*>(this);
            AddRef();
            return S_OK;
        }
        *oggetto = nullptr;
        return E_NOINTERFACE;
    }
    ULONG STDMETHODCALLTYPE AddRef() override { return ULONG(++m_riferimenti); }
    ULONG STDMETHODCALLTYPE Release() override {
        const long rimasti = --m_riferimenti;
        if (rimasti == 0)
            delete this;
        return ULONG(rimasti);
    }

    HRESULT STDMETHODCALLTYPE GetTypeInfoCount(UINT* quanti) override {
        *quanti = 0;
        return S_OK;
    }
    HRESULT STDMETHODCALLTYPE GetTypeInfo(UINT, LCID, ITypeInfo**) override { return E_NOTIMPL; }

    HRESULT STDMETHODCALLTYPE GetIDsOfNames(REFIID, LPOLESTR* nomi, UINT quanti, LCID, DISPID* id) override {
        HRESULT esito = S_OK;
        for (UINT n = 0; n < quanti; ++n) {
            id[n] = DISPID_UNKNOWN;
            for (const auto& v : voci)
                if (v.tipo == m_tipo && (v.forme & forma) && v.nome && _wcsicmp(v.nome, nomi[n]) == 0)
                    id[n] = v.membro;
            if (id[n] == DISPID_UNKNOWN)
                esito = DISP_E_UNKNOWNNAME;
        }
        return esito;
    }

    HRESULT STDMETHODCALLTYPE Invoke(DISPID id, REFIID iid, LCID, WORD modo, DISPPARAMS* parametri,
                                     VARIANT* risultato, EXCEPINFO* eccezione,
                                     UINT* argomentoErrato) override {
        if (!IsEqualIID(iid, IID_NULL))
            return DISP_E_UNKNOWNINTERFACE;
        const Voce* v = voce(m_tipo, id);
        if (!v) {
            ++membriMancanti;
            return DISP_E_MEMBERNOTFOUND;
        }
        if (!(modo & DISPATCH_PROPERTYGET) || (modo & (DISPATCH_PROPERTYPUT | DISPATCH_PROPERTYPUTREF)) ||
            !risultato)
            return tipoErrato(*v, "not read as a property", DISP_E_MEMBERNOTFOUND);
        if (parametri->cNamedArgs != 0)
            return tipoErrato(*v, "named arguments", DISP_E_NONAMEDARGS);
        const UINT attesi = v->argomento == VT_EMPTY ? 0 : 1;
        if (parametri->cArgs != attesi && !(v->facoltativo && parametri->cArgs == 0))
            return tipoErrato(*v, attesi ? "one argument expected" : "no argument expected",
                              DISP_E_BADPARAMCOUNT);
        if (parametri->cArgs && parametri->rgvarg[0].vt != v->argomento) {
            std::fprintf(stderr, "serverfinto: %ls: argument of type 0x%x, 0x%x expected\n", v->nome,
                         unsigned(parametri->rgvarg[0].vt), unsigned(v->argomento));
            if (argomentoErrato)
                *argomentoErrato = 0;
            return tipoErrato(*v, "wrong argument type", DISP_E_TYPEMISMATCH);
        }
        VariantInit(risultato);
        switch (v->membro) {
        case ActiveDocument:
            if (senzaDocumento)
                return solleva(eccezione, L"Nessun documento attivo");
            return oggetto(risultato, new Finto(Tipo::Documento));
        case OggettiVivi:
            return intero(risultato, vivi);
        case ErroriTipo:
            return intero(risultato, erroriTipo);
        case MembriMancanti:
            return intero(risultato, membriMancanti);
        case Models:
            if (forma == Argomento) {
                // The argument selects the first model.
                if (parametri->rgvarg[0].iVal != 1)
                    return DISP_E_BADINDEX;
                return oggetto(risultato, new Finto(Tipo::Modello));
            }
            return oggetto(risultato, new Finto(Tipo::Modelli));
        case Faces:
            // The argument 1 selects all the faces of the body.
            if (parametri->cArgs && parametri->rgvarg[0].iVal != 1)
                return DISP_E_BADINDEX;
            return oggetto(risultato, new Finto(Tipo::Facce));
        case Body:
            return oggetto(risultato, new Finto(Tipo::Corpo));
        case Volume:
            return doppio(risultato, latoX * latoY * latoZ / 1e9);
        case Count:
            return intero(risultato, m_tipo == Tipo::Modelli ? 1 : numeroFacce);
        case Valore:
        case Item: {
            if (m_tipo == Tipo::Modelli) {
                if (parametri->rgvarg[0].iVal != 1)
                    return DISP_E_BADINDEX;
                return oggetto(risultato, new Finto(Tipo::Modello));
            }
            const LONG* indice = parametri->rgvarg[0].plVal;
            if (!indice || *indice < 1 || *indice > numeroFacce)
                return DISP_E_BADINDEX;
            return oggetto(risultato, new Finto(Tipo::Faccia, *indice));
        }
        case Area:
            if (m_indice == areaGuasta)
                return solleva(eccezione, L"Area non calcolabile");
            return doppio(risultato, areaFaccia(m_indice));
        }
        return DISP_E_MEMBERNOTFOUND;
    }

private:
    ~Finto() {
        if (m_tipo != Tipo::Applicazione)
            --vivi;
    }

    static HRESULT oggetto(VARIANT* risultato, Finto* nuovo) {
        risultato->vt = VT_DISPATCH;
        risultato->pdispVal = nuovo; // its first reference goes to the caller
        return S_OK;
    }
    static HRESULT intero(VARIANT* risultato, long valore) {
        risultato->vt = VT_I4;
        risultato->lVal = valore;
        return S_OK;
    }
    static HRESULT doppio(VARIANT* risultato, double valore) {
        risultato->vt = VT_R8;
        risultato->dblVal = valore;
        return S_OK;
    }

    Tipo m_tipo;
    long m_indice;
    std::atomic<long> m_riferimenti{1};
};

} // namespace

int main(int argc, char** argv) {
    for (int i = 1; i < argc; ++i) {
        if (std::strcmp(argv[i], "--senza-documento") == 0)
            senzaDocumento = true;
        else if (std::strcmp(argv[i], "--forma") == 0 && i + 1 < argc) {
            const char* nome = argv[++i];
            if (std::strcmp(nome, "argomento") == 0)
                forma = Argomento;
            else if (std::strcmp(nome, "collezione") == 0)
                forma = Collezione;
            else if (std::strcmp(nome, "solo-item") == 0)
                forma = SoloItem;
            else if (std::strcmp(nome, "ignora") == 0)
                forma = Ignora;
            else {
                std::fprintf(stderr, "serverfinto: forma sconosciuta: %s\n", nome);
                return 2;
            }
        } else if (std::strcmp(argv[i], "--area-guasta") == 0 && i + 1 < argc)
            areaGuasta = std::atol(argv[++i]);
        else {
            std::fprintf(
                stderr,
                "uso: serverfinto [--forma argomento|collezione|solo-item|ignora] [--senza-documento] "
                "[--area-guasta N]\n");
            return 2;
        }
    }
    // Calls arrive on COM's own threads: no message loop, the main thread only waits for its end.
    if (FAILED(CoInitializeEx(nullptr, COINIT_MULTITHREADED))) {
        std::fprintf(stderr, "serverfinto: CoInitializeEx failed\n");
        return 1;
    }
    if (RegSetValueW(HKEY_CLASSES_ROOT, L"SolidEdge.Application\\CLSID", REG_SZ, testoClasse,
                     sizeof testoClasse) != ERROR_SUCCESS) {
        std::fprintf(stderr, "serverfinto: cannot register the class name\n");
        return 1;
    }
    Finto* applicazione = new Finto(Tipo::Applicazione);
    DWORD registrazione = 0;
    const HRESULT esito =
        RegisterActiveObject(applicazione, classeFinta, ACTIVEOBJECT_STRONG, &registrazione);
    if (FAILED(esito)) {
        std::fprintf(stderr, "serverfinto: RegisterActiveObject failed (0x%lx)\n", long(esito));
        return 1;
    }
    std::printf("pronto\n");
    std::fflush(stdout);

    char riga[256];
    while (std::fgets(riga, sizeof riga, stdin)) {
    }

    RevokeActiveObject(registrazione, nullptr);
    applicazione->Release();
    std::printf("fine: oggetti vivi %ld, errori di tipo %ld, membri mancanti %ld\n", vivi.load(),
                erroriTipo.load(), membriMancanti.load());
    std::fflush(stdout);
    CoUninitialize();
    return 0;
}
