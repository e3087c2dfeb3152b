#pragma once
// CatenaSolidEdge: the automation chain of a running Solid Edge, through late-bound COM and no
// Qt (the cross-compiled test uses it as it is). One call per step of a reading, each member
// reached by name (IDispatch GetIDsOfNames, then Invoke as a property get or method) with the
// argument types Solid Edge's members expect. A handle stands for one reference to an object;
// rilascia() lets go of it. A step that fails gives nullopt and leaves nothing behind: every
// interface it obtained is released and every exception text freed before it returns.
//
// Solid Edge's object model may give `Models` and `Faces` as collections that take no argument
// rather than as members that take the index or the face type. When such a call is refused for
// its arguments (or `Models` gives back a collection instead of a model), the chain asks the
// member without an argument and takes the item from the collection: its default member
// (dispatch identifier 0), else `Item` by name. Every attempt that fails writes its line to
// the debugger output, "Offertix: Solid Edge, <call>: 0x<HRESULT>"; a collection obtained on
// the way is released at once.
//
// A reading is a session: it begins with collega() and ends when the last object obtained has
// been let go of. For a session the thread joins COM as a single-threaded apartment (the GUI
// thread already is one) and a FiltroMessaggi retries the calls the busy application rejects;
// at its end the previous message filter is put back and COM is left as it was found.

#include <cstddef>
#include <cstdint>
#include <optional>
#include <utility>
#include <vector>

struct IDispatch;
struct IMessageFilter;

namespace offertix::cad::solidedge {

class FiltroMessaggi;

class CatenaSolidEdge {
public:
    using Oggetto = std::uint64_t;

    // The application's name as the attach message gives it, and its registered class name.
    static constexpr const char* applicazione = "Solid Edge";
    static constexpr const wchar_t* classe = L"SolidEdge.Application";

    CatenaSolidEdge();
    // Lets go of whatever the caller still holds and ends the session.
    ~CatenaSolidEdge();
    CatenaSolidEdge(const CatenaSolidEdge&) = delete;
    CatenaSolidEdge& operator=(const CatenaSolidEdge&) = delete;

    // The running instance registered as "SolidEdge.Application", found in the running object
    // table (CLSIDFromProgID, then GetActiveObject). Never starts it, never opens a file.
    std::optional<Oggetto> collega();
    std::optional<Oggetto> documentoAttivo(Oggetto applicazione); // ActiveDocument
    // Models(VT_I2); else Models, then its default member or Item with the same argument.
    std::optional<Oggetto> modelli(Oggetto documento, std::int16_t indice);
    std::optional<Oggetto> corpo(Oggetto modello); // Body
    std::optional<double> volume(Oggetto corpo);   // Volume, m3
    // Faces(VT_I2); else Faces without an argument.
    std::optional<Oggetto> facce(Oggetto corpo, std::int16_t argomento);
    std::optional<std::int32_t> conta(Oggetto facce); // Count
    // The collection's default member (dispatch identifier 0) with the index as a 32-bit
    // integer by reference, from 1; else Item by name. A collection whose default member was
    // refused goes straight to Item for its other faces.
    std::optional<Oggetto> faccia(Oggetto facce, std::int32_t indice);
    std::optional<double> area(Oggetto faccia); // Area, m2
    // Lets go of one reference; a handle this chain did not give is ignored.
    void rilascia(Oggetto oggetto);

    // How many references the caller still holds (0 once a reading has let go of everything).
    std::size_t vivi() const { return m_vivi.size(); }

private:
    IDispatch* trova(Oggetto oggetto) const;
    Oggetto tieni(IDispatch* oggetto);
    std::optional<Oggetto> figlio(Oggetto da, const wchar_t* nome);
    std::optional<double> numero(Oggetto da, const wchar_t* nome);
    bool apriSessione();
    void chiudiSessioneSeVuota();

    std::vector<IDispatch*> m_vivi; // one entry per reference held by the caller
    // Face collections whose default member was refused, with the dispatch identifier of Item.
    std::vector<std::pair<IDispatch*, long>> m_perNome;
    bool m_sessione = false;
    bool m_com = false;          // this session's CoInitializeEx to balance
    bool m_filtroAttivo = false; // m_filtro registered, m_precedente to put back
    FiltroMessaggi* m_filtro;
    IMessageFilter* m_precedente = nullptr;
};

} // namespace offertix::cad::solidedge
