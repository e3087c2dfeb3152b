"""Reads an export back as a spreadsheet user's tools would and prints a JSON report:
the header, every row, and for XLSX the type of every cell, the header's boldness, the
frozen pane and the column widths.

    leggi_esportazione.py csv FILE SEPARATOR
    leggi_esportazione.py xlsx FILE
"""
import csv
import datetime
import json
import sys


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


def leggi_xlsx(percorso):
    import openpyxl
    from openpyxl.utils import get_column_letter
    libro = openpyxl.load_workbook(percorso)
    foglio = libro.active
    righe = list(foglio.iter_rows(values_only=True))
    intestazione = list(righe[0])
    corpo = righe[1:]
    valori = [[v.isoformat() if isinstance(v, datetime.datetime) else v for v in r] for r in corpo]
    return {
        'intestazione': intestazione,
        'righe': valori,
        'tipi': [[tipo(v) for v in r] for r in corpo],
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
