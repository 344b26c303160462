#!/bin/sh
# Die Tabelle und das Diagramm dieses Beispiels, mit einem Befehl gemacht:
# die Binomialverteilung für n = 20 und p = 0.5 als CSV-Datei (jedes k mit
# P(X=k), P(X<=k), P(X>=k) auf 10 Stellen und dem Ablehnungsbereich des
# rechtsseitigen Tests zum Niveau 0.05) für eine Tabellenkalkulation und als
# Bild (PNG, 1600 x 1000).
binomtab --csv --test rechts --grafik binomtab-20-0.5.png 20 0.5 > binomtab-20-0.5.csv
