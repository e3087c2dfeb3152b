"""Reads an export back as a spreadsheet user's tools would and prints a JSON report:
the header, every row, and for XLSX the type and number format of every cell, the header's
boldness and height, the frozen pane, the column widths, and every number in the workbook's
XML written with a decimal comma (a number is read by any reader with a point only).

    leggi_esportazione.py csv FILE SEPARATOR
    leggi_esportazione.py xlsx FILE
"""
import csv
import datetime
import json
import re
import sys
import zipfile


def leggi_csv(percorso, separatore):
    with open(percorso, newline='', encoding='utf-8-sig') as f:
        righe = list(csv.reader(f, delimiter=separatore))
    return {'intestazione': righe[0], 'righe': righe[1:]}


def tipo(valore):
    if valore is None:
        return 'vuoto'
    if isinstance(valore, bool):
        return 'booleano'
    if isinstance(valore, (int, float)):
        return 'numero'
    if isinstance(valore, datetime.datetime):
        return 'data'
    return 'testo'


# A number that an XML attribute or a cell value holds with a decimal comma ("10,7109375").
VIRGOLA = re.compile(r'^\s*[-+]?[0-9]*,[0-9]+([eE][-+]?[0-9]+)?\s*$')


def virgole(percorso):
    """Every numeric value of the workbook's XML parts written with a comma: cell values
    (<v>, never text in a workbook that writes its strings inline or shared) and attributes
    (widths, heights, margins...). Text (<t>) may hold any comma."""
    trovate = []
    with zipfile.ZipFile(percorso) as z:
        for nome in z.namelist():
            if not nome.endswith('.xml') and not nome.endswith('.rels'):
                continue
            xml = z.read(nome).decode('utf-8')
            for v in re.findall(r'<v>([^<]*)</v>', xml):
                if ',' in v:
                    trovate.append('%s: <v>%s</v>' % (nome, v))
            for attributo, valore in re.findall(r'\s([A-Za-z:_]+)="([^"]*)"', xml):
                if VIRGOLA.match(valore):
                    trovate.append('%s: %s="%s"' % (nome, attributo, valore))
    return trovate


# The workbook's escape of a character XML cannot hold ("_x000D_" for a carriage return),
# which Excel turns back into the character and openpyxl leaves as it is.
ESCAPE = re.compile(r'_x([0-9A-Fa-f]{4})_')


def valore(v):
    if isinstance(v, datetime.datetime):
        return v.isoformat()
    if isinstance(v, str):
        return ESCAPE.sub(lambda m: chr(int(m.group(1), 16)), v)
    return v


def leggi_xlsx(percorso):
    import openpyxl
    from openpyxl.utils import get_column_letter
    # The XML first: openpyxl itself stops at a number with a comma.
    trovate = virgole(percorso)
    try:
        libro = openpyxl.load_workbook(percorso)
    except ValueError as e:
        return {'virgole': trovate, 'errore': str(e)}
    foglio = libro.active
    righe = list(foglio.iter_rows(values_only=True))
    intestazione = list(righe[0])
    corpo = righe[1:]
    valori = [[valore(v) for v in r] for r in corpo]
    return {
        'intestazione': intestazione,
        'righe': valori,
        'tipi': [[tipo(v) for v in r] for r in corpo],
        'formati': [[c.number_format for c in r] for r in foglio.iter_rows(min_row=2)],
        'altezzaTestata': foglio.row_dimensions[1].height,
        'virgole': trovate,
        'grassetto': all(c.font.b for c in foglio[1]),
        'bloccato': foglio.freeze_panes,
        'larghezze': [foglio.column_dimensions[get_column_letter(i + 1)].width
                      for i in range(len(intestazione))],
    }


def main():
    if sys.argv[1] == 'csv':
        rapporto = leggi_csv(sys.argv[2], sys.argv[3])
    else:
        rapporto = leggi_xlsx(sys.argv[2])
    json.dump(rapporto, sys.stdout, ensure_ascii=False)


main()
