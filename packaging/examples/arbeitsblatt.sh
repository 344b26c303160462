#!/bin/sh
# Die Tabelle und das Diagramm dieses Beispiels, mit einem Befehl gemacht:
# die Binomialverteilung für n = 20 und p = 0.5 als CSV-Datei (k,B,F mit
# 10 Stellen) für eine Tabellenkalkulation und als Bild (PNG, 1600 x 1000).
binomtab --csv --grafik binomtab-20-0.5.png 20 0.5 > binomtab-20-0.5.csv
