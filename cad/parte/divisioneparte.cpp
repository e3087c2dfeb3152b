#include "cad/parte/divisioneparte.h"

#include "cad/parte/formeparte.h"

#include <BRepAlgoAPI_Common.hxx>
#include <BRepAlgoAPI_Splitter.hxx>
#include <BRepAdaptor_Surface.hxx>
#include <BRepBndLib.hxx>
#include <BRepBuilderAPI_MakeFace.hxx>
#include <BRepGProp.hxx>
#include <BRepMesh_IncrementalMesh.hxx>
#include <BRep_Builder.hxx>
#include <BRep_Tool.hxx>
#include <Bnd_Box.hxx>
#include <GProp_GProps.hxx>
#include <Poly_Triangulation.hxx>
#include <Standard_Failure.hxx>
#include <Standard_OutOfMemory.hxx>
#include <TopExp.hxx>
#include <TopExp_Explorer.hxx>
#include <TopTools_IndexedMapOfShape.hxx>
#include <TopTools_ListOfShape.hxx>
#include <TopTools_MapOfShape.hxx>
#include <TopoDS.hxx>
#include <TopoDS_Compound.hxx>
#include <TopoDS_Face.hxx>
#include <gp_Pln.hxx>
#include <algorithm>
#include <charconv>
#include <cmath>
#include <limits>
#include <new>
#include <vector>

namespace offertix::cad {

namespace {

const char NomiAssi[] = "XYZ";

struct Scatola {
    std::array<double, 3> min{}, max{};
    bool vuota = true;
};

Scatola scatolaDi(const Bnd_Box& b) {
    Scatola s;
    if (b.IsVoid())
        return s;
    b.Get(s.min[0], s.min[1], s.min[2], s.max[0], s.max[1], s.max[2]);
    s.vuota = false;
    return s;
}

Scatola scatolaDi(const TopoDS_Shape& forma) {
    Bnd_Box b;
    BRepBndLib::AddOptimal(forma, b, Standard_False, Standard_False);
    return scatolaDi(b);
}

double diagonale(const Scatola& s) {
    return std::hypot(s.max[0] - s.min[0], s.max[1] - s.min[1], s.max[2] - s.min[2]);
}

// A length for a reason the estimator reads: millimetres to the thousandth, decimal comma.
std::string mm(double x) {
    char testo[64];
    const auto [fine, ec] = std::to_chars(testo, testo + sizeof testo, std::round(x * 1000) / 1000,
                                          std::chars_format::fixed, 3);
    std::string t(testo, ec == std::errc() ? fine : testo);
    if (t.find('.') != std::string::npos) {
        while (!t.empty() && t.back() == '0')
            t.pop_back();
        if (!t.empty() && t.back() == '.')
            t.pop_back();
    }
    std::replace(t.begin(), t.end(), '.', ',');
    return t == "-0" ? "0" : t;
}

// The plane across the axis at height h, as a face well beyond the part.
TopoDS_Face pianoA(int asse, double h, const Scatola& s) {
    gp_Pnt centro((s.min[0] + s.max[0]) / 2, (s.min[1] + s.max[1]) / 2, (s.min[2] + s.max[2]) / 2);
    centro.SetCoord(asse + 1, h);
    const gp_Dir normale(asse == 0, asse == 1, asse == 2);
    const double r = diagonale(s) + 1;
    return BRepBuilderAPI_MakeFace(gp_Pln(centro, normale), -r, r, -r, r).Face();
}

// The exact area of the solid's section at height h: the plane's face kept inside the solid.
std::optional<double> sezioneEsatta(const TopoDS_Shape& solido, int asse, double h, const Scatola& s) {
    BRepAlgoAPI_Common comune(pianoA(asse, h, s), solido);
    if (!comune.IsDone() || comune.HasErrors())
        return std::nullopt;
    double area = 0;
    for (TopExp_Explorer f(comune.Shape(), TopAbs_FACE); f.More(); f.Next()) {
        GProp_GProps p;
        BRepGProp::SurfaceProperties(f.Current(), p);
        area += p.Mass();
    }
    return std::isfinite(area) ? std::optional(area) : std::nullopt;
}

// Where the largest section is: the middle of the longest stretch that holds it, or, when it
// is reached at one height only, that height and the stretch around it to refine it in.
struct SezioneMassima {
    double h = 0;
    bool puntuale = false;
    double da = 0, a = 0;
};

// How a face changes the section as the plane rises past it.
enum class Giacitura {
    Parete,   // along the axis (a plane, a cylinder or an extrusion parallel to it): not at all
    Piano,    // a plane square to the axis: by its whole area, at its height
    Variabile // anything else: over its height, as its triangulation says
};

Giacitura giacitura(const BRepAdaptor_Surface& superficie, const gp_Dir& asse) {
    const double tolleranza = 1e-9;
    switch (superficie.GetType()) {
    case GeomAbs_Plane: {
        const double c = std::abs(superficie.Plane().Axis().Direction().Dot(asse));
        return c < tolleranza ? Giacitura::Parete : c > 1 - tolleranza ? Giacitura::Piano : Giacitura::Variabile;
    }
    case GeomAbs_Cylinder:
        return superficie.Cylinder().Axis().Direction().IsParallel(asse, tolleranza) ? Giacitura::Parete
                                                                                      : Giacitura::Variabile;
    case GeomAbs_SurfaceOfExtrusion:
        return superficie.Direction().IsParallel(asse, tolleranza) ? Giacitura::Parete : Giacitura::Variabile;
    default:
        return Giacitura::Variabile;
    }
}

// The section's area at height h is, by the divergence theorem on the part below the plane,
// minus the integral of the outward normal's axial component over the part's faces below h:
// the faces along the axis add nothing, a face square to the axis adds its whole signed area
// once the plane is past it, and any other face the signed area across the axis of its part
// below h, which on each of its triangles is a quadratic in h over each of the triangle's two
// height spans. Summed over the spans between consecutive heights (a sweep with a difference
// array), the section is exact at every height for faces of the first two kinds, whatever the
// triangulation, and the triangulation's own for the rest: only those are triangulated.
std::optional<SezioneMassima> sezioneMassima(const TopoDS_Shape& solido, int asse, const Scatola& s) {
    const double d = diagonale(s);
    const gp_Dir direzione(asse == 0, asse == 1, asse == 2);
    const int iu = (asse + 1) % 3, iv = (asse + 2) % 3; // u x v = axis
    const double w0 = s.min[size_t(asse)];
    const double eps = std::max(d, 1.0) * 1e-9;

    struct Termine {
        double da;         // from this height on
        double c0, c1, c2; // the section changes by c0 + c1 h + c2 h^2
        double a;          // up to this one (infinity: to the top)
    };
    std::vector<Termine> termini;
    std::vector<double> livelli{0, s.max[size_t(asse)] - w0};
    const double Sempre = std::numeric_limits<double>::infinity();
    TopoDS_Compound variabili;
    BRep_Builder costruttore;
    costruttore.MakeCompound(variabili);
    bool daTriangolare = false;
    TopTools_IndexedMapOfShape facce;
    TopExp::MapShapes(solido, TopAbs_FACE, facce);
    for (int i = 1; i <= facce.Extent(); ++i) {
        const TopoDS_Face& faccia = TopoDS::Face(facce(i));
        const BRepAdaptor_Surface superficie(faccia);
        switch (giacitura(superficie, direzione)) {
        case Giacitura::Parete:
            break;
        case Giacitura::Piano: {
            GProp_GProps p;
            BRepGProp::SurfaceProperties(faccia, p);
            const gp_Pln piano = superficie.Plane();
            const bool fuori = (piano.Axis().Direction().Dot(direzione) > 0) == (faccia.Orientation() != TopAbs_REVERSED);
            const double h = piano.Location().Coord(asse + 1) - w0;
            // Facing +axis, the part ends there: the section shrinks by the face.
            termini.push_back({h, fuori ? -p.Mass() : p.Mass(), 0, 0, Sempre});
            livelli.push_back(h);
            break;
        }
        case Giacitura::Variabile:
            costruttore.Add(variabili, faccia);
            daTriangolare = true;
            break;
        }
    }
    if (daTriangolare) {
        // On one thread: the mesher's threads cannot start under the reader's memory limit,
        // which counts every thread's stack.
        BRepMesh_IncrementalMesh maglia(variabili, std::max(d * 0.001, 1e-3), Standard_False, 0.2, Standard_False);
        for (TopExp_Explorer e(variabili, TopAbs_FACE); e.More(); e.Next()) {
            const TopoDS_Face& faccia = TopoDS::Face(e.Current());
            TopLoc_Location luogo;
            const Handle(Poly_Triangulation) t = BRep_Tool::Triangulation(faccia, luogo);
            if (t.IsNull())
                return std::nullopt;
            const gp_Trsf via = luogo.Transformation();
            const bool rovescia = faccia.Orientation() == TopAbs_REVERSED;
            for (int i = 1; i <= t->NbTriangles(); ++i) {
                int n[3];
                t->Triangle(i).Get(n[0], n[1], n[2]);
                if (rovescia)
                    std::swap(n[1], n[2]);
                std::array<gp_XYZ, 3> p;
                for (int k = 0; k < 3; ++k) {
                    const gp_Pnt q = t->Node(n[k]).Transformed(via);
                    p[size_t(k)] = {q.Coord(iu + 1), q.Coord(iv + 1), q.Coord(asse + 1) - w0};
                }
                // The triangle's signed area across the axis: the integral of its normal's axial
                // component; of the triangle below h, a share that grows as the square of the
                // height over the lowest node, then shrinks likewise to the highest.
                const double area = ((p[1].X() - p[0].X()) * (p[2].Y() - p[0].Y()) -
                                     (p[1].Y() - p[0].Y()) * (p[2].X() - p[0].X())) / 2;
                if (area == 0)
                    continue;
                std::sort(p.begin(), p.end(), [](const gp_XYZ& x, const gp_XYZ& y) { return x.Z() < y.Z(); });
                const double a = p[0].Z(), b = p[1].Z(), c = p[2].Z();
                livelli.insert(livelli.end(), {a, b, c});
                if (c - a <= eps) {
                    termini.push_back({a, -area, 0, 0, Sempre});
                    continue;
                }
                if (b - a > eps) {
                    const double k = -area / ((b - a) * (c - a)); // -area (h - a)^2 / ((b - a)(c - a))
                    termini.push_back({a, k * a * a, -2 * k * a, k, b});
                }
                if (c - b > eps) {
                    const double k = area / ((c - b) * (c - a)); // -area (1 - (c - h)^2 / ((c - b)(c - a)))
                    termini.push_back({b, -area + k * c * c, -2 * k * c, k, c});
                }
                termini.push_back({c, -area, 0, 0, Sempre});
            }
        }
    }
    std::sort(livelli.begin(), livelli.end());
    std::vector<double> unici;
    for (const double w : livelli)
        if (unici.empty() || w - unici.back() > eps)
            unici.push_back(w);
    if (unici.size() < 2)
        return std::nullopt;
    const auto indice = [&](double w) {
        return size_t(std::lower_bound(unici.begin(), unici.end(), w - eps) - unici.begin());
    };
    std::vector<std::array<double, 3>> differenze(unici.size() + 1, {0, 0, 0});
    for (const Termine& t : termini) {
        const size_t i = indice(t.da), j = std::isinf(t.a) ? unici.size() : indice(t.a);
        if (i >= j)
            continue;
        differenze[i][0] += t.c0, differenze[i][1] += t.c1, differenze[i][2] += t.c2;
        differenze[j][0] -= t.c0, differenze[j][1] -= t.c1, differenze[j][2] -= t.c2;
    }
    struct Intervallo {
        double da, a, c0, c1, c2, massimo, dove;
    };
    std::vector<Intervallo> intervalli;
    std::array<double, 3> c{0, 0, 0};
    double massimo = -1;
    for (size_t k = 0; k + 1 < unici.size(); ++k) {
        c[0] += differenze[k][0], c[1] += differenze[k][1], c[2] += differenze[k][2];
        Intervallo i{unici[k], unici[k + 1], c[0], c[1], c[2], 0, 0};
        const auto area = [&i](double h) { return i.c0 + (i.c1 + i.c2 * h) * h; };
        i.massimo = area(i.da), i.dove = i.da;
        if (area(i.a) > i.massimo)
            i.massimo = area(i.a), i.dove = i.a;
        if (i.c2 < 0) {
            const double vertice = -i.c1 / (2 * i.c2);
            if (vertice > i.da && vertice < i.a && area(vertice) > i.massimo)
                i.massimo = area(vertice), i.dove = vertice;
        }
        massimo = std::max(massimo, i.massimo);
        intervalli.push_back(i);
    }
    if (!(massimo > 0))
        return std::nullopt;
    // The stretches that hold the largest section: consecutive spans over which it stays at
    // the largest, or single heights where it is reached.
    const double soglia = massimo * (1 - 1e-7);
    SezioneMassima scelta;
    double lunghezza = -1;
    size_t k = 0;
    while (k < intervalli.size()) {
        const auto pieno = [&](const Intervallo& i) {
            const auto area = [&i](double h) { return i.c0 + (i.c1 + i.c2 * h) * h; };
            return area(i.da) >= soglia && area(i.a) >= soglia && area((i.da + i.a) / 2) >= soglia;
        };
        if (pieno(intervalli[k])) {
            const size_t inizio = k;
            while (k + 1 < intervalli.size() && pieno(intervalli[k + 1]))
                ++k;
            const double da = intervalli[inizio].da, a = intervalli[k].a;
            if (a - da > lunghezza + eps) {
                lunghezza = a - da;
                scelta = {(da + a) / 2, false, da, a};
            }
        } else if (intervalli[k].massimo >= soglia && lunghezza < 0) {
            lunghezza = 0;
            scelta = {intervalli[k].dove, true, intervalli[k > 0 ? k - 1 : k].da,
                      intervalli[std::min(k + 1, intervalli.size() - 1)].a};
        }
        ++k;
    }
    if (lunghezza < 0)
        return std::nullopt;
    scelta.h += w0, scelta.da += w0, scelta.a += w0;
    return scelta;
}

// The height of the largest section near h, within da..a, on the exact geometry. Around a
// single-height maximum the section is smooth: each step fits a parabola through the section
// at h and at a spacing either side and moves h to its top, the spacing shrinking fourfold.
// Wide spacings keep the areas' own rounding (the cut's vertices carry a tolerance) from
// steering the step, which a search by comparing nearby areas cannot avoid.
double affina(const TopoDS_Shape& solido, int asse, const Scatola& s, double da, double a, double h) {
    double passo = std::max(a - h, h - da) / 2;
    const double minimo = std::max(diagonale(s), 1.0) * 1e-5;
    auto centro = sezioneEsatta(solido, asse, h, s);
    const double inizio = h;
    const auto iniziale = centro;
    for (int giro = 0; giro < 8 && centro && passo > minimo; ++giro, passo /= 4) {
        const auto sotto = sezioneEsatta(solido, asse, h - passo, s);
        const auto sopra = sezioneEsatta(solido, asse, h + passo, s);
        if (!sotto || !sopra)
            break;
        const double curvatura = *sopra - 2 * *centro + *sotto;
        double nuovo = h;
        if (curvatura < 0)
            nuovo = h - passo / 2 * (*sopra - *sotto) / curvatura;
        else if (std::max(*sotto, *sopra) > *centro)
            nuovo = *sopra > *sotto ? h + passo : h - passo;
        nuovo = std::clamp(nuovo, std::max(da, h - passo), std::min(a, h + passo));
        if (nuovo != h) {
            const auto f = sezioneEsatta(solido, asse, nuovo, s);
            if (!f)
                break;
            if (*f >= *centro || curvatura < 0)
                h = nuovo, centro = f;
        }
    }
    // A maximum at an edge where two walls meet (a draft changing direction) is a kink, not a
    // smooth top: there the triangulation's height is exact and every step leaves it.
    if (iniziale && (!centro || *centro < *iniziale))
        return inizio;
    return h;
}

struct Misura {
    LatoDiviso lato;
    Bnd_Box scatola;
    std::vector<TopoDS_Shape> pezzi; // the split's solids on this side
    int facce = 0;
};

EsitoDivisione errore(std::string motivo) {
    return {std::nullopt, std::move(motivo)};
}

EsitoDivisione dividi(FormeLette& forme, int asse, std::optional<double> pianoMm, int quale) {
    ParteDivisa parte;
    parte.solidi = int(forme.solidi.size());
    parte.asse = asse;
    if (quale > parte.solidi)
        return errore(parte.solidi == 1 ? "il file contiene un solo solido, non il solido " + std::to_string(quale)
                                        : "il file contiene " + std::to_string(parte.solidi) +
                                              " solidi, non il solido " + std::to_string(quale));
    if (quale == 0) {
        const auto piuGrande = std::max_element(forme.solidi.begin(), forme.solidi.end(),
                                                [](const SolidoForma& x, const SolidoForma& y) {
                                                    return x.volumeMm3 < y.volumeMm3;
                                                });
        parte.solido = int(piuGrande - forme.solidi.begin()) + 1;
        parte.ilPiuGrande = parte.solidi > 1;
    } else {
        parte.solido = quale;
    }
    const SolidoForma& scelto = forme.solidi[size_t(parte.solido - 1)];
    parte.nome = scelto.nome;
    const TopoDS_Shape& solido = scelto.forma;
    const Scatola s = scatolaDi(solido);
    if (s.vuota || !(scelto.volumeMm3 > 0))
        return errore("il solido " + std::to_string(parte.solido) + " non ha volume");
    const double lo = s.min[size_t(asse)], hi = s.max[size_t(asse)];
    const double margine = std::max(diagonale(s), 1.0) * 1e-7;
    if (pianoMm) {
        if (!(*pianoMm > lo + margine && *pianoMm < hi - margine))
            return errore("il piano di divisione a " + mm(*pianoMm) + " mm è fuori dalla parte, che lungo " +
                          NomiAssi[asse] + " va da " + mm(lo) + " a " + mm(hi) + " mm");
        parte.pianoMm = *pianoMm;
    } else {
        const auto sezione = sezioneMassima(solido, asse, s);
        if (!sezione)
            return errore("non si è trovata la sezione più grande della parte: indicare il piano di divisione");
        parte.pianoMm = sezione->puntuale ? affina(solido, asse, s, sezione->da, sezione->a, sezione->h) : sezione->h;
        parte.pianoAutomatico = true;
        // A part that only narrows from one end (a drafted cup) is widest at that end.
        if (!(parte.pianoMm > lo + margine && parte.pianoMm < hi - margine))
            return errore("la sezione più grande della parte è alla sua estremità, a " + mm(parte.pianoMm) +
                          " mm lungo " + NomiAssi[asse] + ": un lato resterebbe vuoto, indicare il piano di divisione");
    }

    BRepAlgoAPI_Splitter divisore;
    TopTools_ListOfShape argomenti, strumenti;
    argomenti.Append(solido);
    strumenti.Append(pianoA(asse, parte.pianoMm, s));
    divisore.SetArguments(argomenti);
    divisore.SetTools(strumenti);
    divisore.Build();
    if (!divisore.IsDone() || divisore.HasErrors())
        return errore("non si è potuta dividere la parte al piano di divisione a " + mm(parte.pianoMm) + " mm");
    // The part's own faces, as the split left them; whatever else bounds a side is the cut.
    TopTools_MapOfShape proprie;
    TopTools_IndexedMapOfShape originali;
    TopExp::MapShapes(solido, TopAbs_FACE, originali);
    for (int i = 1; i <= originali.Extent(); ++i) {
        const TopoDS_Shape& f = originali(i);
        if (divisore.IsDeleted(f))
            continue;
        const TopTools_ListOfShape& nuove = divisore.Modified(f);
        if (nuove.IsEmpty())
            proprie.Add(f);
        for (TopTools_ListOfShape::Iterator n(nuove); n.More(); n.Next())
            proprie.Add(n.Value());
    }
    Misura matrice, punzone;
    for (TopExp_Explorer e(divisore.Shape(), TopAbs_SOLID); e.More(); e.Next()) {
        Bnd_Box scatola;
        BRepBndLib::AddOptimal(e.Current(), scatola, Standard_False, Standard_False);
        const Scatola pezzo = scatolaDi(scatola);
        if (pezzo.vuota)
            continue;
        Misura& m = (pezzo.min[size_t(asse)] + pezzo.max[size_t(asse)]) / 2 > parte.pianoMm ? matrice : punzone;
        TopTools_IndexedMapOfShape facce;
        TopExp::MapShapes(e.Current(), TopAbs_FACE, facce);
        for (int i = 1; i <= facce.Extent(); ++i) {
            if (!proprie.Contains(facce(i)))
                continue;
            GProp_GProps superficie;
            BRepGProp::SurfaceProperties(facce(i), superficie);
            m.lato.areaMm2 += superficie.Mass();
        }
        m.facce += facce.Extent();
        m.scatola.Add(scatola);
        m.pezzi.push_back(e.Current());
    }
    // The volumes: the side of fewer faces is integrated, the other is the whole solid's volume
    // (measured, the right way out, when the file was read) less that one, since the split
    // neither takes away nor adds material. Integrating over the more detailed side's faces
    // (a cavity's pockets and ribs) is the dearest step of the measure.
    Misura& integrato = matrice.facce <= punzone.facce ? matrice : punzone;
    Misura& resto = &integrato == &matrice ? punzone : matrice;
    for (const TopoDS_Shape& pezzo : integrato.pezzi) {
        GProp_GProps massa;
        BRepGProp::VolumeProperties(pezzo, massa);
        integrato.lato.volumeMm3 += std::abs(massa.Mass());
    }
    resto.lato.volumeMm3 = resto.pezzi.empty() ? 0 : scelto.volumeMm3 - integrato.lato.volumeMm3;
    for (Misura* m : {&matrice, &punzone}) {
        if (m->pezzi.empty() || !(m->lato.volumeMm3 > scelto.volumeMm3 * 1e-9))
            return errore(std::string("il piano di divisione a ") + mm(parte.pianoMm) + " mm lascia vuoto il lato " +
                          (m == &matrice ? "della matrice" : "del punzone"));
        const Scatola b = scatolaDi(m->scatola);
        m->lato.altezzaMm = m == &matrice ? b.max[size_t(asse)] - parte.pianoMm : parte.pianoMm - b.min[size_t(asse)];
        // Across the axis in the file's axes' order.
        const int i0 = asse == 0 ? 1 : 0, i1 = asse == 2 ? 1 : 2;
        m->lato.ingombroMm = {b.max[size_t(i0)] - b.min[size_t(i0)], b.max[size_t(i1)] - b.min[size_t(i1)]};
    }
    parte.matrice = matrice.lato;
    parte.punzone = punzone.lato;
    return {std::move(parte), {}};
}

} // namespace

EsitoDivisione dividiParte(const std::string& percorso, int asse, std::optional<double> pianoMm, int solido) {
    EsitoForme lette = leggiForme(percorso);
    if (!lette.forme)
        return {std::nullopt, std::move(lette.errore), lette.memoria};
    try {
        return dividi(*lette.forme, asse, pianoMm, solido);
    } catch (const Standard_OutOfMemory&) {
        return {std::nullopt, {}, true};
    } catch (const std::bad_alloc&) {
        return {std::nullopt, {}, true};
    } catch (const Standard_Failure& e) {
        return errore(std::string("non si è potuta dividere la parte (") + e.GetMessageString() + ")");
    }
}

} // namespace offertix::cad
