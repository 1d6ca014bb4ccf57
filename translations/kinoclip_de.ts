<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="de_DE" sourcelanguage="en">
<context>
    <name>AVLib</name>
    <message>
        <source>The folder %1 is on a file system that does not allow running programs (noexec), and loading %2 from memory failed too: %3</source>
        <translation>Der Ordner %1 liegt auf einem Dateisystem, das keine Programme ausführen lässt (noexec), und auch das Laden von %2 aus dem Arbeitsspeicher ist gescheitert: %3</translation>
    </message>
    <message>
        <source>Missing entry point %1 in %2.</source>
        <translation>Der Einsprungpunkt %1 fehlt in %2.</translation>
    </message>
    <message>
        <source>%1 has version %2.%3, expected %4.%5.</source>
        <translation>%1 hat die Version %2.%3, erwartet wurde %4.%5.</translation>
    </message>
    <message>
        <source>libSDL2 has version %1.%2, expected %3.%4.</source>
        <translation>libSDL2 hat die Version %1.%2, erwartet wurde %3.%4.</translation>
    </message>
</context>
<context>
    <name>BatchReplay</name>
    <message>
        <source>There is not enough memory to crop the frames to %1 x %2 pixels.</source>
        <translation>Der Arbeitsspeicher reicht nicht, um die Einzelbilder auf %1 × %2 Pixel zuzuschneiden.</translation>
    </message>
    <message>
        <source>There is not enough memory to resize the frames to %1 x %2 pixels.</source>
        <translation>Der Arbeitsspeicher reicht nicht, um die Größe der Einzelbilder auf %1 × %2 Pixel zu ändern.</translation>
    </message>
    <message>
        <source>The watermark picture &quot;%1&quot; cannot be read.</source>
        <translation>Das Wasserzeichenbild „%1“ kann nicht gelesen werden.</translation>
    </message>
</context>
<context>
    <name>CommandLine</name>
    <message>
        <source>open a video</source>
        <translation>ein Video öffnen</translation>
    </message>
    <message>
        <source>show the help page</source>
        <translation>die Hilfeseite zeigen</translation>
    </message>
    <message>
        <source>quit</source>
        <translation>beenden</translation>
    </message>
    <message>
        <source>play or pause</source>
        <translation>abspielen oder anhalten</translation>
    </message>
    <message>
        <source>step one frame forward</source>
        <translation>ein Einzelbild vorwärts</translation>
    </message>
    <message>
        <source>step one frame back</source>
        <translation>ein Einzelbild zurück</translation>
    </message>
    <message>
        <source>go to the start of the video</source>
        <translation>zum Anfang des Videos</translation>
    </message>
    <message>
        <source>go to a frame by its number or play time</source>
        <translation>zu einem Einzelbild nach Nummer oder Abspielzeit</translation>
    </message>
    <message>
        <source>copy the first-selected frame of the strip</source>
        <translation>das erste ausgewählte Einzelbild des Filmstreifens kopieren</translation>
    </message>
    <message>
        <source>insert the clipboard&apos;s picture into the strip</source>
        <translation>das Bild der Zwischenablage in den Filmstreifen einfügen</translation>
    </message>
    <message>
        <source>delete the selected frames of the strip</source>
        <translation>die ausgewählten Einzelbilder des Filmstreifens löschen</translation>
    </message>
    <message>
        <source>move the selected frames one place back</source>
        <translation>die ausgewählten Einzelbilder eine Stelle nach vorn schieben</translation>
    </message>
    <message>
        <source>move the selected frames one place forward</source>
        <translation>die ausgewählten Einzelbilder eine Stelle nach hinten schieben</translation>
    </message>
    <message>
        <source>move the selected frames to the front</source>
        <translation>die ausgewählten Einzelbilder an den Anfang schieben</translation>
    </message>
    <message>
        <source>move the selected frames to the end</source>
        <translation>die ausgewählten Einzelbilder ans Ende schieben</translation>
    </message>
    <message>
        <source>Show this help and exit.</source>
        <translation>Diese Hilfe zeigen und beenden.</translation>
    </message>
    <message>
        <source>Show the version and exit.</source>
        <translation>Die Version zeigen und beenden.</translation>
    </message>
    <message>
        <source>A video file (or file: URL) to open; after -- every argument is a file.</source>
        <translation>Eine Videodatei (oder file:-URL) zum Öffnen; nach -- ist jedes Argument eine Datei.</translation>
    </message>
    <message>
        <source>%1: %2 Try &apos;%1 --help&apos;.
</source>
        <translation>%1: %2 Siehe „%1 --help“.
</translation>
    </message>
    <message>
        <source>Usage: %1 [options] [file]
Takes still frames out of video files.

Options:
  -h, --help     Show this help and exit.
  -v, --version  Show the version and exit.
  --             Every argument after this is a file.

Arguments:
  file           A video file (or file: URL) to open at start.

Without a window (no display needed):
  --scenes FILE  Print the play time of the first frame of every shot,
                 one a line (mm:ss.zzz, h:mm:ss.zzz past an hour), the
                 first frame first. Exit 0, or 1 when FILE cannot be read.
  --contact-sheet OUT FILE...  A contact sheet of each video, of frames
                 spread evenly over it. OUT is the file for one video, a
                 folder for several (each sheet named after its video);
                 its extension (.jpg, .png, .bmp) gives the format. A line
                 per video on standard error; exit 0 when every sheet was
                 written, 1 when one failed (the others are still made).
  --columns C    Columns of the sheet (4).
  --rows R       Rows of the sheet (4; with --by-shots as many as needed).
  --width W      Width of the sheet in pixels (600).
  --label        The video&apos;s name above the frames, the play time under each.
  --by-shots     The first frame of every shot instead of frames spread evenly.

Keys of the main window:
</source>
        <translation>Aufruf: %1 [Optionen] [Datei]
Holt Standbilder aus Videodateien.

Optionen:
  -h, --help     Diese Hilfe zeigen und beenden.
  -v, --version  Die Version zeigen und beenden.
  --             Jedes weitere Argument ist eine Datei.

Argumente:
  Datei          Eine Videodatei (oder file:-URL), die beim Start geöffnet wird.

Ohne Fenster (keine Anzeige nötig):
  --scenes DATEI Die Abspielzeit des ersten Einzelbilds jeder Einstellung
                 ausgeben, eine je Zeile (mm:ss.zzz, ab einer Stunde
                 h:mm:ss.zzz), das erste Einzelbild zuerst. Ende mit 0, oder
                 mit 1, wenn DATEI nicht gelesen werden kann.
  --contact-sheet AUSGABE DATEI...  Ein Kontaktabzug jedes Videos aus
                 gleichmäßig verteilten Einzelbildern. AUSGABE ist die Datei
                 für ein Video, ein Ordner für mehrere (jeder Abzug nach
                 seinem Video benannt); ihre Endung (.jpg, .png, .bmp) gibt
                 das Format an. Eine Zeile je Video auf der Standardfehler-
                 ausgabe; Ende mit 0, wenn jeder Abzug geschrieben wurde, mit
                 1, wenn einer misslang (die anderen werden trotzdem erstellt).
  --columns S    Spalten des Abzugs (4).
  --rows Z       Zeilen des Abzugs (4; mit --by-shots so viele wie nötig).
  --width B      Breite des Abzugs in Pixeln (600).
  --label        Der Name des Videos über den Einzelbildern, die Abspielzeit
                 unter jedem.
  --by-shots     Das erste Einzelbild jeder Einstellung statt gleichmäßig
                 verteilter Einzelbilder.

Tasten des Hauptfensters:
</translation>
    </message>
</context>
<context>
    <name>ContactSheet</name>
    <message>
        <source>Duration %1</source>
        <translation>Dauer %1</translation>
    </message>
    <message>
        <source>The number of columns must be at least 1.</source>
        <translation>Die Zahl der Spalten muss mindestens 1 sein.</translation>
    </message>
    <message>
        <source>The number of rows must be at least 1.</source>
        <translation>Die Zahl der Zeilen muss mindestens 1 sein.</translation>
    </message>
    <message>
        <source>The frames have no size to lay out.</source>
        <translation>Die Einzelbilder haben keine Größe, nach der sie angeordnet werden könnten.</translation>
    </message>
    <message>
        <source>The image width is too small for %1 columns; it must be at least %2 pixels.</source>
        <translation>Die Bildbreite ist für %1 Spalten zu klein; sie muss mindestens %2 Pixel betragen.</translation>
    </message>
    <message>
        <source>The contact sheet of %1 x %2 pixels is too large; each side can have at most %3 pixels.</source>
        <translation>Der Kontaktabzug mit %1 × %2 Pixeln ist zu groß; jede Seite darf höchstens %3 Pixel haben.</translation>
    </message>
    <message>
        <source>There is not enough memory for a contact sheet of %1 x %2 pixels.</source>
        <translation>Der Arbeitsspeicher reicht nicht für einen Kontaktabzug mit %1 × %2 Pixeln.</translation>
    </message>
</context>
<context>
    <name>FrameCodecs</name>
    <message>
        <source>The frame has no picture to write.</source>
        <translation>Das Einzelbild enthält kein Bild, das geschrieben werden könnte.</translation>
    </message>
    <message>
        <source>The picture is too large for a BMP file.</source>
        <translation>Das Bild ist zu groß für eine BMP-Datei.</translation>
    </message>
    <message>
        <source>The GIF encoder failed: %1.</source>
        <translation>Der GIF-Kodierer ist gescheitert: %1.</translation>
    </message>
    <message>
        <source>The JPEG encoder failed: %1.</source>
        <translation>Der JPEG-Kodierer ist gescheitert: %1.</translation>
    </message>
    <message>
        <source>The picture is too large for a GIF file.</source>
        <translation>Das Bild ist zu groß für eine GIF-Datei.</translation>
    </message>
    <message>
        <source>The GIF colour quantiser could not start.</source>
        <translation>Die GIF-Farbreduktion konnte nicht starten.</translation>
    </message>
    <message>
        <source>The GIF colour quantiser refused the picture.</source>
        <translation>Die GIF-Farbreduktion hat das Bild abgelehnt.</translation>
    </message>
    <message>
        <source>The GIF colour quantiser failed.</source>
        <translation>Die GIF-Farbreduktion ist gescheitert.</translation>
    </message>
    <message>
        <source>There is not enough memory to write the PNG file.</source>
        <translation>Der Arbeitsspeicher reicht nicht, um die PNG-Datei zu schreiben.</translation>
    </message>
</context>
<context>
    <name>FrameExport</name>
    <message>
        <source>Unknown file format.</source>
        <translation>Unbekanntes Dateiformat.</translation>
    </message>
    <message>
        <source>There is not enough memory to encode the frame.</source>
        <translation>Der Arbeitsspeicher reicht nicht, um das Einzelbild zu kodieren.</translation>
    </message>
</context>
<context>
    <name>FrameSource</name>
    <message>
        <source>%1, %2, frame %3</source>
        <translation>%1, %2, Einzelbild %3</translation>
    </message>
</context>
<context>
    <name>GoToFrame</name>
    <message>
        <source>Type a frame number such as 1234 or a play time such as 01:02.345.</source>
        <translation>Geben Sie eine Einzelbildnummer wie 1234 oder eine Abspielzeit wie 01:02.345 ein.</translation>
    </message>
    <message>
        <source>Frame numbers are not known yet; try again in a moment, or type a play time.</source>
        <translation>Die Einzelbildnummern sind noch nicht bekannt; versuchen Sie es gleich noch einmal oder geben Sie eine Abspielzeit ein.</translation>
    </message>
    <message>
        <source>The video has frames 0 to %1.</source>
        <translation>Das Video hat die Einzelbilder 0 bis %1.</translation>
    </message>
    <message>
        <source>The video is only %1 long.</source>
        <translation>Das Video ist nur %1 lang.</translation>
    </message>
</context>
<context>
    <name>MessageBox</name>
    <message>
        <source>Error</source>
        <translation>Fehler</translation>
    </message>
    <message>
        <source>Information</source>
        <translation>Information</translation>
    </message>
    <message>
        <source>Warning</source>
        <translation>Warnung</translation>
    </message>
    <message>
        <source>Done</source>
        <translation>Fertig</translation>
    </message>
</context>
<context>
    <name>QObject</name>
    <message>
        <source>No frame was captured because the video&apos;s file is not known.</source>
        <translation>Es wurde kein Einzelbild aufgenommen, weil die Datei des Videos nicht bekannt ist.</translation>
    </message>
    <message>
        <source>The shots of the video could not be searched: %1.</source>
        <translation>Die Einstellungen des Videos konnten nicht gesucht werden: %1.</translation>
    </message>
    <message>
        <source>No frame was captured because no shot starts after the frame shown.</source>
        <translation>Es wurde kein Einzelbild aufgenommen, weil nach dem gezeigten Einzelbild keine Einstellung mehr beginnt.</translation>
    </message>
    <message>
        <source>Only %1 of the %2 frames were captured because the video has no more shots.</source>
        <translation>Nur %1 von %2 Einzelbildern wurden aufgenommen, weil das Video keine weiteren Einstellungen hat.</translation>
    </message>
</context>
<context>
    <name>Settings</name>
    <message>
        <source>CANNOT Create DAT File, contact author!</source>
        <translation>Die DAT-Datei kann NICHT angelegt werden, bitte wenden Sie sich an den Autor!</translation>
    </message>
    <message>
        <source>The settings file %1 could not be written: %2.</source>
        <translation>Die Einstellungsdatei %1 konnte nicht geschrieben werden: %2.</translation>
    </message>
    <message>
        <source>Create directory error! Please contact the author!</source>
        <translation>Fehler beim Anlegen des Ordners! Bitte wenden Sie sich an den Autor!</translation>
    </message>
    <message>
        <source>Cannot write the media library %1: %2.</source>
        <translation>Die Medienbibliothek %1 kann nicht geschrieben werden: %2.</translation>
    </message>
    <message>
        <source>The preferences file %1 could not be written: %2.</source>
        <translation>Die Einstellungsdatei %1 konnte nicht geschrieben werden: %2.</translation>
    </message>
</context>
<context>
    <name>TAtomicFile</name>
    <message>
        <source>a folder of that name exists</source>
        <translation>es gibt einen Ordner dieses Namens</translation>
    </message>
    <message>
        <source>it is a symbolic link, which was left as it is</source>
        <translation>sie ist eine symbolische Verknüpfung und wurde nicht verändert</translation>
    </message>
    <message>
        <source>it is not a regular file, and it was left as it is</source>
        <translation>sie ist keine gewöhnliche Datei und wurde nicht verändert</translation>
    </message>
    <message>
        <source>Cannot create the file %1: %2.</source>
        <translation>Die Datei %1 kann nicht angelegt werden: %2.</translation>
    </message>
    <message>
        <source>Cannot write the file %1: %2.</source>
        <translation>Die Datei %1 kann nicht geschrieben werden: %2.</translation>
    </message>
</context>
<context>
    <name>TFFPlayer</name>
    <message>
        <source>the media libraries are not loaded</source>
        <translation>die Medienbibliotheken sind nicht geladen</translation>
    </message>
    <message>
        <source>no picture could be decoded</source>
        <translation>kein Bild konnte dekodiert werden</translation>
    </message>
    <message>
        <source>the file cannot be played</source>
        <translation>die Datei kann nicht abgespielt werden</translation>
    </message>
    <message>
        <source>no such file or an empty file</source>
        <translation>die Datei fehlt oder ist leer</translation>
    </message>
    <message>
        <source>not a media file</source>
        <translation>keine Mediendatei</translation>
    </message>
    <message>
        <source>no stream information</source>
        <translation>keine Angaben zu den Datenströmen</translation>
    </message>
    <message>
        <source>no video stream</source>
        <translation>kein Videostrom</translation>
    </message>
    <message>
        <source>the video has no picture size</source>
        <translation>das Video hat keine Bildgröße</translation>
    </message>
    <message>
        <source>no decoder</source>
        <translation>kein Dekodierer</translation>
    </message>
    <message>
        <source>the decoder refused the stream</source>
        <translation>der Dekodierer hat den Datenstrom abgelehnt</translation>
    </message>
</context>
<context>
    <name>TFormAbout</name>
    <message>
        <source>About</source>
        <translation>Über</translation>
    </message>
    <message>
        <source>Homepage:</source>
        <translation>Webseite:</translation>
    </message>
    <message>
        <source>Contact:</source>
        <translation>Kontakt:</translation>
    </message>
    <message>
        <source>Version:  </source>
        <translation>Version:  </translation>
    </message>
</context>
<context>
    <name>TFormChanged</name>
    <message>
        <source>Save</source>
        <translation>Speichern</translation>
    </message>
    <message>
        <source>The current image has been modified,  save changes?  </source>
        <translation>Das aktuelle Bild wurde geändert. Änderungen speichern?  </translation>
    </message>
    <message>
        <source>Yes, save it</source>
        <translation>Ja, speichern</translation>
    </message>
    <message>
        <source>Repeat the same editing actions for each captured frames</source>
        <translation>Dieselben Bearbeitungsschritte auf jedes aufgenommene Einzelbild anwenden</translation>
    </message>
    <message>
        <source>Don&apos;t save</source>
        <translation>Nicht speichern</translation>
    </message>
    <message>
        <source>OK</source>
        <translation>OK</translation>
    </message>
    <message>
        <source>Cancel</source>
        <translation>Abbrechen</translation>
    </message>
    <message>
        <source>The edits could not be repeated on every frame</source>
        <translation>Die Bearbeitung konnte nicht auf jedes Einzelbild angewandt werden</translation>
    </message>
    <message>
        <source>%1; no frame was changed.</source>
        <translation>%1; kein Einzelbild wurde verändert.</translation>
    </message>
    <message>
        <source>There is not enough memory to repeat the edits on every frame</source>
        <translation>Der Arbeitsspeicher reicht nicht, um die Bearbeitung auf jedes Einzelbild anzuwenden</translation>
    </message>
    <message>
        <source>The replay was cancelled and every frame is as it was before.</source>
        <translation>Die Wiederholung wurde abgebrochen; jedes Einzelbild ist wie zuvor.</translation>
    </message>
</context>
<context>
    <name>TFormEditKCP</name>
    <message>
        <source>X: %1, Y: %2   Size: %3 X %4</source>
        <translation>X: %1, Y: %2   Größe: %3 × %4</translation>
    </message>
    <message>
        <source>X: %1, Y: %2</source>
        <translation>X: %1, Y: %2</translation>
    </message>
    <message>
        <source>Size: %1 X %2</source>
        <translation>Größe: %1 × %2</translation>
    </message>
    <message>
        <source>Click to cancel</source>
        <translation>Zum Abbrechen klicken</translation>
    </message>
    <message>
        <source>Frame Edit</source>
        <translation>Einzelbild bearbeiten</translation>
    </message>
    <message>
        <source>&lt; Prev</source>
        <translation>&lt; Zurück</translation>
    </message>
    <message>
        <source>Next &gt;</source>
        <translation>Weiter &gt;</translation>
    </message>
    <message>
        <source>Crop</source>
        <translation>Zuschneiden</translation>
    </message>
    <message>
        <source>Cropping</source>
        <translation>Zuschnitt</translation>
    </message>
    <message>
        <source>Resize</source>
        <translation>Größe ändern</translation>
    </message>
    <message>
        <source>Resizing</source>
        <translation>Größe</translation>
    </message>
    <message>
        <source>Add Text Watermark</source>
        <translation>Text-Wasserzeichen</translation>
    </message>
    <message>
        <source>Add Image Watermark</source>
        <translation>Bild-Wasserzeichen</translation>
    </message>
    <message>
        <source>Undo</source>
        <translation>Rückgängig</translation>
    </message>
    <message>
        <source>Redo</source>
        <translation>Wiederholen</translation>
    </message>
    <message>
        <source>Cancel</source>
        <translation>Abbrechen</translation>
    </message>
    <message>
        <source>Index: %1  Size: %2 X %3</source>
        <translation>Nummer: %1  Größe: %2 × %3</translation>
    </message>
    <message>
        <source>Show next frame</source>
        <translation>Nächstes Einzelbild zeigen</translation>
    </message>
    <message>
        <source>Show previous frame</source>
        <translation>Vorheriges Einzelbild zeigen</translation>
    </message>
    <message>
        <source>Right click on image to execute crop or cancel</source>
        <translation>Rechtsklick auf das Bild: zuschneiden oder abbrechen</translation>
    </message>
    <message>
        <source>Right click on image to execute resize or cancel</source>
        <translation>Rechtsklick auf das Bild: Größe ändern oder abbrechen</translation>
    </message>
    <message>
        <source>No Captured Frames Selected</source>
        <translation>Keine aufgenommenen Einzelbilder ausgewählt</translation>
    </message>
</context>
<context>
    <name>TFormExportFrames</name>
    <message>
        <source>Export captured frames</source>
        <translation>Aufgenommene Einzelbilder exportieren</translation>
    </message>
    <message>
        <source>Select the output folder</source>
        <translation>Zielordner wählen</translation>
    </message>
    <message>
        <source>Export:</source>
        <translation>Exportieren:</translation>
    </message>
    <message>
        <source>All frames</source>
        <translation>Alle Einzelbilder</translation>
    </message>
    <message>
        <source>Selected frames</source>
        <translation>Ausgewählte Einzelbilder</translation>
    </message>
    <message>
        <source>Output file name:</source>
        <translation>Name der Zieldateien:</translation>
    </message>
    <message>
        <source>file format</source>
        <translation>Dateiformat</translation>
    </message>
    <message>
        <source>Name by play time</source>
        <translation>Nach Abspielzeit benennen</translation>
    </message>
    <message>
        <source>Name each file after its frame&apos;s time in the video, such as movie-00.01.02.345.png</source>
        <translation>Jede Datei nach der Zeit ihres Einzelbilds im Video benennen, etwa film-00.01.02.345.png</translation>
    </message>
    <message>
        <source>Name by frame number</source>
        <translation>Nach Einzelbildnummer benennen</translation>
    </message>
    <message>
        <source>Name each file after its frame&apos;s number in the video, such as movie-1234.png; pictures without one keep their position number</source>
        <translation>Jede Datei nach der Nummer ihres Einzelbilds im Video benennen, etwa film-1234.png; Bilder ohne Nummer behalten ihre Positionsnummer</translation>
    </message>
    <message>
        <source>JPG quality:</source>
        <translation>JPG-Qualität:</translation>
    </message>
    <message>
        <source>OK</source>
        <translation>OK</translation>
    </message>
    <message>
        <source>Cancel</source>
        <translation>Abbrechen</translation>
    </message>
    <message>
        <source>Please select the output folder at first!</source>
        <translation>Bitte wählen Sie zuerst den Zielordner!</translation>
    </message>
    <message>
        <source>Warning</source>
        <translation>Warnung</translation>
    </message>
    <message>
        <source>No Captured Frames Found.</source>
        <translation>Keine aufgenommenen Einzelbilder vorhanden.</translation>
    </message>
    <message>
        <source>Error</source>
        <translation>Fehler</translation>
    </message>
    <message>
        <source>The export was cancelled after %1 of %2 files.</source>
        <translation>Der Export wurde nach %1 von %2 Dateien abgebrochen.</translation>
    </message>
    <message>
        <source>Information</source>
        <translation>Information</translation>
    </message>
    <message>
        <source>Task completed !</source>
        <translation>Aufgabe erledigt!</translation>
    </message>
    <message>
        <source>Done</source>
        <translation>Fertig</translation>
    </message>
    <message>
        <source>Task completed: the files are in %1, as the desktop folder %2 could not be created.</source>
        <translation>Aufgabe erledigt: Die Dateien liegen in %1, da der Schreibtischordner %2 nicht angelegt werden konnte.</translation>
    </message>
</context>
<context>
    <name>TFormMain</name>
    <message>
        <source>Go to Frame…</source>
        <translation>Gehe zu Einzelbild …</translation>
    </message>
    <message>
        <source>Go to Frame</source>
        <translation>Gehe zu Einzelbild</translation>
    </message>
    <message>
        <source>Frame number or play time (such as 1234 or 01:02.345):</source>
        <translation>Einzelbildnummer oder Abspielzeit (etwa 1234 oder 01:02.345):</translation>
    </message>
    <message>
        <source>Warning</source>
        <translation>Warnung</translation>
    </message>
    <message>
        <source>Open</source>
        <translation>Öffnen</translation>
    </message>
    <message>
        <source>Play</source>
        <translation>Abspielen</translation>
    </message>
    <message>
        <source>Pause</source>
        <translation>Pause</translation>
    </message>
    <message>
        <source>Stop</source>
        <translation>Stopp</translation>
    </message>
    <message>
        <source>Step Forward</source>
        <translation>Einzelbild vorwärts</translation>
    </message>
    <message>
        <source>Single Capture</source>
        <translation>Einzelbild</translation>
    </message>
    <message>
        <source>Capture the frame shown</source>
        <translation>Das gezeigte Einzelbild aufnehmen</translation>
    </message>
    <message>
        <source>Stop Capture</source>
        <translation>Aufnahme stoppen</translation>
    </message>
    <message>
        <source>Stop the capture under way</source>
        <translation>Die laufende Aufnahme stoppen</translation>
    </message>
    <message>
        <source>Custom Capture</source>
        <translation>Serienaufnahme</translation>
    </message>
    <message>
        <source>Capture every few frames, or a frame every few milliseconds</source>
        <translation>Jedes n-te Einzelbild aufnehmen oder alle paar Millisekunden eines</translation>
    </message>
    <message>
        <source>Capture Next 10 Frames</source>
        <translation>10 Einzelbilder aufnehmen</translation>
    </message>
    <message>
        <source>Capture the 10 frames after the one shown</source>
        <translation>Die 10 Einzelbilder nach dem gezeigten aufnehmen</translation>
    </message>
    <message>
        <source>Capture Next 50 Frames</source>
        <translation>50 Einzelbilder aufnehmen</translation>
    </message>
    <message>
        <source>Capture the 50 frames after the one shown</source>
        <translation>Die 50 Einzelbilder nach dem gezeigten aufnehmen</translation>
    </message>
    <message>
        <source>Settings</source>
        <translation>Einstellungen</translation>
    </message>
    <message>
        <source>Online Help</source>
        <translation>Online-Hilfe</translation>
    </message>
    <message>
        <source>About</source>
        <translation>Über</translation>
    </message>
    <message>
        <source>Edit</source>
        <translation>Bearbeiten</translation>
    </message>
    <message>
        <source>Export</source>
        <translation>Export</translation>
    </message>
    <message>
        <source>Wallpaper</source>
        <translation>Hintergrund</translation>
    </message>
    <message>
        <source>Click to open a video file to play</source>
        <translation>Klicken, um eine Videodatei zum Abspielen zu öffnen</translation>
    </message>
    <message>
        <source>The number of the frame shown, counted from 0 (Ctrl+G goes to a frame)</source>
        <translation>Die Nummer des gezeigten Einzelbilds, ab 0 gezählt (Strg+G springt zu einem Einzelbild)</translation>
    </message>
    <message>
        <source>select 0 pictures, total 0 pictures</source>
        <translation>Bilder ausgewählt: 0, insgesamt: 0</translation>
    </message>
    <message>
        <source>Edit the selected images</source>
        <translation>Die ausgewählten Bilder bearbeiten</translation>
    </message>
    <message>
        <source>Export the captured images</source>
        <translation>Die aufgenommenen Bilder exportieren</translation>
    </message>
    <message>
        <source>Set selected image to desktop wallpaper</source>
        <translation>Das ausgewählte Bild als Hintergrundbild des Schreibtischs festlegen</translation>
    </message>
    <message>
        <source>Export Captured Frames</source>
        <translation>Aufgenommene Einzelbilder exportieren</translation>
    </message>
    <message>
        <source>Export as Animated GIF</source>
        <translation>Als animiertes GIF exportieren</translation>
    </message>
    <message>
        <source>Export as Thumbnail</source>
        <translation>Als Kontaktabzug exportieren</translation>
    </message>
    <message>
        <source>Tile</source>
        <translation>Kacheln</translation>
    </message>
    <message>
        <source>Center</source>
        <translation>Zentrieren</translation>
    </message>
    <message>
        <source>Stretch</source>
        <translation>Strecken</translation>
    </message>
    <message>
        <source>Do not ask again</source>
        <translation>Nicht mehr fragen</translation>
    </message>
    <message>
        <source>Discard 1 captured frame?</source>
        <translation>1 aufgenommenes Einzelbild verwerfen?</translation>
    </message>
    <message>
        <source>Discard %1 captured frames?</source>
        <translation>%1 aufgenommene Einzelbilder verwerfen?</translation>
    </message>
    <message>
        <source>Library load failure, please reinstall! The media libraries in %1 could not be loaded: %2</source>
        <translation>Fehler beim Laden der Bibliotheken, bitte neu installieren! Die Medienbibliotheken in %1 konnten nicht geladen werden: %2</translation>
    </message>
    <message>
        <source>Error</source>
        <translation>Fehler</translation>
    </message>
    <message>
        <source>Error 501, Open Video File Failure!
</source>
        <translation>Fehler 501, die Videodatei kann nicht geöffnet werden!
</translation>
    </message>
    <message>
        <source>frame %1</source>
        <translation>Einzelbild %1</translation>
    </message>
    <message>
        <source>frame ?</source>
        <translation>Einzelbild ?</translation>
    </message>
    <message>
        <source>Information</source>
        <translation>Information</translation>
    </message>
    <message>
        <source>No images found.</source>
        <translation>Keine Bilder gefunden.</translation>
    </message>
    <message>
        <source>select %1 pictures, total %2 pictures</source>
        <translation>Bilder ausgewählt: %1, insgesamt: %2</translation>
    </message>
    <message>
        <source>shots %1 %</source>
        <translation>Einstellungen %1 %</translation>
    </message>
</context>
<context>
    <name>TFormOptions</name>
    <message>
        <source>Options</source>
        <translation>Optionen</translation>
    </message>
    <message>
        <source>Capture next </source>
        <translation>Die nächsten </translation>
    </message>
    <message>
        <source>frames every </source>
        <translation>Einzelbilder aufnehmen, alle </translation>
    </message>
    <message>
        <source>frames</source>
        <translation>Einzelbilder</translation>
    </message>
    <message>
        <source>Capture one frame every  </source>
        <translation>Ein Einzelbild aufnehmen, alle  </translation>
    </message>
    <message>
        <source>milliseconds</source>
        <translation>Millisekunden</translation>
    </message>
    <message>
        <source>1 second = 1000 millisenconds</source>
        <translation>1 Sekunde = 1000 Millisekunden</translation>
    </message>
    <message>
        <source>OK</source>
        <translation>OK</translation>
    </message>
    <message>
        <source>Cancel</source>
        <translation>Abbrechen</translation>
    </message>
    <message>
        <source>Capture the first frame of every shot until </source>
        <translation>Das erste Einzelbild jeder Einstellung aufnehmen, bis zu </translation>
    </message>
</context>
<context>
    <name>TFormSaveGIF</name>
    <message>
        <source>Save As GIF Image</source>
        <translation>Als GIF-Bild speichern</translation>
    </message>
    <message>
        <source>Source Frames:</source>
        <translation>Quell-Einzelbilder:</translation>
    </message>
    <message>
        <source>All frames</source>
        <translation>Alle Einzelbilder</translation>
    </message>
    <message>
        <source>Selected frames</source>
        <translation>Ausgewählte Einzelbilder</translation>
    </message>
    <message>
        <source>GIF Animation Settings:</source>
        <translation>Einstellungen der GIF-Animation:</translation>
    </message>
    <message>
        <source>GIF Width : </source>
        <translation>GIF-Breite: </translation>
    </message>
    <message>
        <source>GIF Height : </source>
        <translation>GIF-Höhe: </translation>
    </message>
    <message>
        <source>Constrain Proportions</source>
        <translation>Seitenverhältnis beibehalten</translation>
    </message>
    <message>
        <source>Frame Delay : </source>
        <translation>Bildpause: </translation>
    </message>
    <message>
        <source>Milliseconds</source>
        <translation>Millisekunden</translation>
    </message>
    <message>
        <source>Loops : </source>
        <translation>Durchläufe: </translation>
    </message>
    <message>
        <source>(0 means loop forever)</source>
        <translation>(0 heißt endlos)</translation>
    </message>
    <message>
        <source>256 grayscale GIF image</source>
        <translation>GIF-Bild mit 256 Graustufen</translation>
    </message>
    <message>
        <source>Transparent</source>
        <translation>Transparent</translation>
    </message>
    <message>
        <source>Use the lower left pixel as the transparent color</source>
        <translation>Die Farbe des Pixels links unten wird durchsichtig</translation>
    </message>
    <message>
        <source>Quality : </source>
        <translation>Qualität: </translation>
    </message>
    <message>
        <source>Lower makes a smaller file, higher a picture closer to the frames</source>
        <translation>Niedriger ergibt eine kleinere Datei, höher ein Bild näher an den Einzelbildern</translation>
    </message>
    <message>
        <source>Smaller file (frame differences)</source>
        <translation>Kleinere Datei (nur Änderungen)</translation>
    </message>
    <message>
        <source>Write only what changed from frame to frame (not with Transparent)</source>
        <translation>Nur schreiben, was sich von Einzelbild zu Einzelbild ändert (nicht mit „Transparent“)</translation>
    </message>
    <message>
        <source>Save</source>
        <translation>Speichern</translation>
    </message>
    <message>
        <source>Cancel</source>
        <translation>Abbrechen</translation>
    </message>
    <message>
        <source>Estimated file size: about %1</source>
        <translation>Geschätzte Dateigröße: etwa %1</translation>
    </message>
    <message>
        <source>Estimated file size: unknown</source>
        <translation>Geschätzte Dateigröße: unbekannt</translation>
    </message>
    <message>
        <source>Specify GIF file name</source>
        <translation>Name der GIF-Datei angeben</translation>
    </message>
    <message>
        <source>GIF Image (*.gif)</source>
        <translation>GIF-Bild (*.gif)</translation>
    </message>
    <message>
        <source>Complete</source>
        <translation>Fertig</translation>
    </message>
    <message>
        <source>Task completed! Click [OK] to check it or click [Cancel] to return.</source>
        <translation>Aufgabe erledigt! Klicken Sie auf [OK], um das Ergebnis anzusehen, oder auf [Abbrechen], um zurückzukehren.</translation>
    </message>
    <message>
        <source>Estimated file size: ...</source>
        <translation>Geschätzte Dateigröße: …</translation>
    </message>
    <message>
        <source>&apos;%1&apos; is not a valid integer value.</source>
        <translation>„%1“ ist keine gültige ganze Zahl.</translation>
    </message>
    <message>
        <source>The GIF width and height must be whole numbers from 1 to 65535.</source>
        <translation>Breite und Höhe des GIF müssen ganze Zahlen von 1 bis 65535 sein.</translation>
    </message>
    <message>
        <source>Error</source>
        <translation>Fehler</translation>
    </message>
    <message>
        <source>There is not enough memory to build the GIF image.</source>
        <translation>Der Arbeitsspeicher reicht nicht, um das GIF-Bild zu erstellen.</translation>
    </message>
</context>
<context>
    <name>TFormSaveThumb</name>
    <message>
        <source>&apos;%1&apos; is not a valid integer value.</source>
        <translation>„%1“ ist keine gültige ganze Zahl.</translation>
    </message>
    <message>
        <source>Save As Thumbnails</source>
        <translation>Als Kontaktabzug speichern</translation>
    </message>
    <message>
        <source>Source Frames:</source>
        <translation>Quell-Einzelbilder:</translation>
    </message>
    <message>
        <source>All frames</source>
        <translation>Alle Einzelbilder</translation>
    </message>
    <message>
        <source>Selected frames</source>
        <translation>Ausgewählte Einzelbilder</translation>
    </message>
    <message>
        <source>Thumbnails Settings:</source>
        <translation>Einstellungen des Kontaktabzugs:</translation>
    </message>
    <message>
        <source>Image Width:</source>
        <translation>Bildbreite:</translation>
    </message>
    <message>
        <source>pixels</source>
        <translation>Pixel</translation>
    </message>
    <message>
        <source>Rows:</source>
        <translation>Zeilen:</translation>
    </message>
    <message>
        <source>Columns:</source>
        <translation>Spalten:</translation>
    </message>
    <message>
        <source>Label with play time</source>
        <translation>Mit Abspielzeit beschriften</translation>
    </message>
    <message>
        <source>Fit all frames</source>
        <translation>Alle Einzelbilder unterbringen</translation>
    </message>
    <message>
        <source>Save</source>
        <translation>Speichern</translation>
    </message>
    <message>
        <source>Cancel</source>
        <translation>Abbrechen</translation>
    </message>
    <message>
        <source>%1 of %2 frames do not fit and will be left out.</source>
        <translation>Nicht alle Einzelbilder passen; weggelassen: %1 von %2.</translation>
    </message>
    <message>
        <source>Error</source>
        <translation>Fehler</translation>
    </message>
    <message>
        <source>JPEG Image File (*.jpg)</source>
        <translation>JPEG-Bilddatei (*.jpg)</translation>
    </message>
    <message>
        <source>Bitmaps (*.bmp)</source>
        <translation>Bitmaps (*.bmp)</translation>
    </message>
    <message>
        <source>PNG Image File (*.png)</source>
        <translation>PNG-Bilddatei (*.png)</translation>
    </message>
    <message>
        <source>No Captured Frames Found.</source>
        <translation>Keine aufgenommenen Einzelbilder vorhanden.</translation>
    </message>
    <message>
        <source>Warning</source>
        <translation>Warnung</translation>
    </message>
    <message>
        <source>No Captured Frames Selected</source>
        <translation>Keine aufgenommenen Einzelbilder ausgewählt</translation>
    </message>
    <message>
        <source>Information</source>
        <translation>Information</translation>
    </message>
</context>
<context>
    <name>TFormSettings</name>
    <message>
        <source>Settings</source>
        <translation>Einstellungen</translation>
    </message>
    <message>
        <source>Add time watermark to captured frames</source>
        <translation>Aufgenommene Einzelbilder mit der Abspielzeit versehen</translation>
    </message>
    <message>
        <source>Use the desktop&apos;s look</source>
        <translation>Aussehen des Schreibtischs verwenden</translation>
    </message>
    <message>
        <source>The style, colours, icons and font of your desktop instead of Kinoclip&apos;s own</source>
        <translation>Stil, Farben, Symbole und Schrift Ihres Schreibtischs statt der eigenen von Kinoclip</translation>
    </message>
    <message>
        <source>Warning</source>
        <translation>Warnung</translation>
    </message>
    <message>
        <source>OK</source>
        <translation>OK</translation>
    </message>
    <message>
        <source>Cancel</source>
        <translation>Abbrechen</translation>
    </message>
</context>
<context>
    <name>TFrameCapture</name>
    <message>
        <source>Information</source>
        <translation>Information</translation>
    </message>
    <message>
        <source>No frame was captured because no video is open.</source>
        <translation>Es wurde kein Einzelbild aufgenommen, da kein Video geöffnet ist.</translation>
    </message>
    <message>
        <source>No frame was captured because the end of the video was reached.</source>
        <translation>Es wurde kein Einzelbild aufgenommen, da das Ende des Videos erreicht war.</translation>
    </message>
    <message>
        <source>Only %1 of the %2 frames were captured because the end of the video was reached.</source>
        <translation>Nur %1 von %2 Einzelbildern aufgenommen: Das Ende des Videos war erreicht.</translation>
    </message>
</context>
<context>
    <name>TImgWMPanel</name>
    <message>
        <source>Image file : </source>
        <translation>Bilddatei: </translation>
    </message>
    <message>
        <source>Transpance : </source>
        <translation>Transparenz: </translation>
    </message>
    <message>
        <source>OK</source>
        <translation>OK</translation>
    </message>
    <message>
        <source>Cancel</source>
        <translation>Abbrechen</translation>
    </message>
    <message>
        <source>All pictures (%1);;All files (*)</source>
        <translation>Alle Bilder (%1);;Alle Dateien (*)</translation>
    </message>
</context>
<context>
    <name>TShots</name>
    <message>
        <source>the video cannot be searched</source>
        <translation>das Video kann nicht durchsucht werden</translation>
    </message>
    <message>
        <source>cancelled</source>
        <translation>abgebrochen</translation>
    </message>
    <message>
        <source>the file is not a video Kinoclip can read</source>
        <translation>die Datei ist kein Video, das Kinoclip lesen kann</translation>
    </message>
    <message>
        <source>the file does not exist</source>
        <translation>die Datei existiert nicht</translation>
    </message>
    <message>
        <source>the file has no video</source>
        <translation>die Datei enthält kein Video</translation>
    </message>
    <message>
        <source>the video has no picture size</source>
        <translation>das Video hat keine Bildgröße</translation>
    </message>
    <message>
        <source>the decoder refused the stream</source>
        <translation>der Dekodierer hat den Datenstrom abgelehnt</translation>
    </message>
    <message>
        <source>no frame of the video can be decoded</source>
        <translation>kein Einzelbild des Videos kann dekodiert werden</translation>
    </message>
    <message>
        <source>the length of the video is not known</source>
        <translation>die Länge des Videos ist nicht bekannt</translation>
    </message>
    <message>
        <source>kinoclip: %1: the folder cannot be made.</source>
        <translation>kinoclip: %1: der Ordner kann nicht angelegt werden.</translation>
    </message>
    <message>
        <source>%1: %2 frames, written to %3</source>
        <translation>%1: %2 Einzelbilder, geschrieben nach %3</translation>
    </message>
    <message>
        <source>%1: failed: %2.</source>
        <translation>%1: fehlgeschlagen: %2.</translation>
    </message>
</context>
<context>
    <name>TSkinArt</name>
    <message>
        <source>Edit</source>
        <translation>Bearbeiten</translation>
    </message>
    <message>
        <source>Export</source>
        <translation>Export</translation>
    </message>
    <message>
        <source>Wallpaper</source>
        <translation>Hintergrund</translation>
    </message>
    <message>
        <source>Single Capture</source>
        <translation>Einzelbild</translation>
    </message>
    <message>
        <source>Stop Capture</source>
        <translation>Aufnahme stoppen</translation>
    </message>
    <message>
        <source>Custom Capture</source>
        <translation>Serienaufnahme</translation>
    </message>
    <message>
        <source>Capture Next 10 Frames</source>
        <translation>10 Einzelbilder aufnehmen</translation>
    </message>
    <message>
        <source>Capture Next 50 Frames</source>
        <translation>50 Einzelbilder aufnehmen</translation>
    </message>
    <message>
        <source>Still frames out of video files</source>
        <translation>Standbilder aus Videodateien</translation>
    </message>
</context>
<context>
    <name>TTextWMPanel</name>
    <message>
        <source>Text : </source>
        <translation>Text: </translation>
    </message>
    <message>
        <source>Sample Text</source>
        <translation>Beispieltext</translation>
    </message>
    <message>
        <source>Font Name : </source>
        <translation>Schriftart: </translation>
    </message>
    <message>
        <source>Font Style : </source>
        <translation>Schriftstil: </translation>
    </message>
    <message>
        <source>Bold</source>
        <translation>Fett</translation>
    </message>
    <message>
        <source>Italic</source>
        <translation>Kursiv</translation>
    </message>
    <message>
        <source>Underline</source>
        <translation>Unterstrichen</translation>
    </message>
    <message>
        <source>Strike Out</source>
        <translation>Durchgestrichen</translation>
    </message>
    <message>
        <source>Font Size : </source>
        <translation>Schriftgröße: </translation>
    </message>
    <message>
        <source>Font Color : </source>
        <translation>Schriftfarbe: </translation>
    </message>
    <message>
        <source>Transpance : </source>
        <translation>Transparenz: </translation>
    </message>
    <message>
        <source>Position :  </source>
        <translation>Position:  </translation>
    </message>
    <message>
        <source>Text at Top Left</source>
        <translation>Text oben links</translation>
    </message>
    <message>
        <source>Put a copy of the text at the top left of the picture</source>
        <translation>Den Text oben links ins Bild setzen</translation>
    </message>
    <message>
        <source>Text at Top Middle</source>
        <translation>Text oben Mitte</translation>
    </message>
    <message>
        <source>Put a copy of the text at the top middle of the picture</source>
        <translation>Den Text oben in der Mitte ins Bild setzen</translation>
    </message>
    <message>
        <source>Text at Top Right</source>
        <translation>Text oben rechts</translation>
    </message>
    <message>
        <source>Put a copy of the text at the top right of the picture</source>
        <translation>Den Text oben rechts ins Bild setzen</translation>
    </message>
    <message>
        <source>Text at Middle Left</source>
        <translation>Text Mitte links</translation>
    </message>
    <message>
        <source>Put a copy of the text at the middle left of the picture</source>
        <translation>Den Text in der Mitte links ins Bild setzen</translation>
    </message>
    <message>
        <source>Text at Middle</source>
        <translation>Text Mitte</translation>
    </message>
    <message>
        <source>Put a copy of the text at the middle of the picture</source>
        <translation>Den Text in die Mitte des Bildes setzen</translation>
    </message>
    <message>
        <source>Text at Middle Right</source>
        <translation>Text Mitte rechts</translation>
    </message>
    <message>
        <source>Put a copy of the text at the middle right of the picture</source>
        <translation>Den Text in der Mitte rechts ins Bild setzen</translation>
    </message>
    <message>
        <source>Text at Bottom Left</source>
        <translation>Text unten links</translation>
    </message>
    <message>
        <source>Put a copy of the text at the bottom left of the picture</source>
        <translation>Den Text unten links ins Bild setzen</translation>
    </message>
    <message>
        <source>Text at Bottom Middle</source>
        <translation>Text unten Mitte</translation>
    </message>
    <message>
        <source>Put a copy of the text at the bottom middle of the picture</source>
        <translation>Den Text unten in der Mitte ins Bild setzen</translation>
    </message>
    <message>
        <source>Text at Bottom Right</source>
        <translation>Text unten rechts</translation>
    </message>
    <message>
        <source>Put a copy of the text at the bottom right of the picture</source>
        <translation>Den Text unten rechts ins Bild setzen</translation>
    </message>
    <message>
        <source>Tile</source>
        <translation>Kacheln</translation>
    </message>
    <message>
        <source>OK</source>
        <translation>OK</translation>
    </message>
    <message>
        <source>Cancel</source>
        <translation>Abbrechen</translation>
    </message>
</context>
<context>
    <name>TThumbnails</name>
    <message>
        <source>Edit</source>
        <translation>Bearbeiten</translation>
    </message>
    <message>
        <source>Go to Frame in Video</source>
        <translation>Gehe zum Einzelbild im Video</translation>
    </message>
    <message>
        <source>Delete Selected</source>
        <translation>Ausgewählte löschen</translation>
    </message>
    <message>
        <source>Move Backward</source>
        <translation>Nach vorn schieben</translation>
    </message>
    <message>
        <source>Move Forward</source>
        <translation>Nach hinten schieben</translation>
    </message>
    <message>
        <source>Move to First</source>
        <translation>An den Anfang</translation>
    </message>
    <message>
        <source>Move to Last</source>
        <translation>Ans Ende</translation>
    </message>
    <message>
        <source>Insert External Images ...</source>
        <translation>Bilder aus Dateien einfügen …</translation>
    </message>
    <message>
        <source>Paste Image</source>
        <translation>Bild einfügen</translation>
    </message>
    <message>
        <source>Select Images</source>
        <translation>Bilder wählen</translation>
    </message>
    <message>
        <source>All images (%1)</source>
        <translation>Alle Bilder (%1)</translation>
    </message>
    <message>
        <source>All files (*)</source>
        <translation>Alle Dateien (*)</translation>
    </message>
    <message>
        <source>Inserting images ...</source>
        <translation>Bilder werden eingefügt …</translation>
    </message>
    <message>
        <source>Cancel</source>
        <translation>Abbrechen</translation>
    </message>
    <message>
        <source>The picture &quot;%1&quot; cannot be loaded: %2.</source>
        <translation>Das Bild „%1“ kann nicht geladen werden: %2.</translation>
    </message>
</context>
<context>
    <name>TVLGIF</name>
    <message>
        <source>The GIF image could not be encoded: %1.</source>
        <translation>Das GIF-Bild konnte nicht kodiert werden: %1.</translation>
    </message>
    <message>
        <source>The GIF image could not be encoded.</source>
        <translation>Das GIF-Bild konnte nicht kodiert werden.</translation>
    </message>
    <message>
        <source>A frame could not be reduced to 256 colours (error %1).</source>
        <translation>Ein Einzelbild konnte nicht auf 256 Farben reduziert werden (Fehler %1).</translation>
    </message>
    <message>
        <source>A frame could not be prepared for the GIF image.</source>
        <translation>Ein Einzelbild konnte nicht für das GIF-Bild vorbereitet werden.</translation>
    </message>
    <message>
        <source>There is not enough memory to build the GIF image.</source>
        <translation>Der Arbeitsspeicher reicht nicht, um das GIF-Bild zu erstellen.</translation>
    </message>
    <message>
        <source>No private folder for the preview page could be made in %1.</source>
        <translation>In %1 konnte kein eigener Ordner für die Vorschauseite angelegt werden.</translation>
    </message>
    <message>
        <source>The preview page %1 could not be written: %2.</source>
        <translation>Die Vorschauseite %1 konnte nicht geschrieben werden: %2.</translation>
    </message>
    <message>
        <source>Cannot save empty GIF, please contact author (%1)!</source>
        <translation>Ein leeres GIF kann nicht gespeichert werden, bitte wenden Sie sich an den Autor (%1)!</translation>
    </message>
    <message>
        <source>The GIF width and height must be whole numbers from 1 to 65535.</source>
        <translation>Breite und Höhe des GIF müssen ganze Zahlen von 1 bis 65535 sein.</translation>
    </message>
    <message>
        <source>An empty frame cannot be added to the GIF image.</source>
        <translation>Ein leeres Einzelbild kann dem GIF-Bild nicht hinzugefügt werden.</translation>
    </message>
    <message>
        <source>The GIF file %1 could not be written: %2.</source>
        <translation>Die GIF-Datei %1 konnte nicht geschrieben werden: %2.</translation>
    </message>
</context>
<context>
    <name>TWatermarkTools</name>
    <message>
        <source>Merge</source>
        <translation>Übernehmen</translation>
    </message>
    <message>
        <source>Delete</source>
        <translation>Löschen</translation>
    </message>
    <message>
        <source>Open</source>
        <translation>Öffnen</translation>
    </message>
    <message>
        <source>The picture file &quot;%1&quot; cannot be read.</source>
        <translation>Die Bilddatei „%1“ kann nicht gelesen werden.</translation>
    </message>
</context>
<context>
    <name>VideoFiles</name>
    <message>
        <source>All Supported Video Files (%1)</source>
        <translation>Alle unterstützten Videodateien (%1)</translation>
    </message>
    <message>
        <source>All Files (*)</source>
        <translation>Alle Dateien (*)</translation>
    </message>
    <message>
        <source>%1: the file is empty.</source>
        <translation>%1: Die Datei ist leer.</translation>
    </message>
    <message>
        <source>%1: not a video that can be played.</source>
        <translation>%1: kein abspielbares Video.</translation>
    </message>
    <message>
        <source>%1: not a video that can be played (%2).</source>
        <translation>%1: kein abspielbares Video (%2).</translation>
    </message>
</context>
<context>
    <name>Wallpaper</name>
    <message>
        <source>The picture was saved as %1, but nothing on this desktop could make it the wallpaper; installing feh would help.</source>
        <translation>Das Bild wurde als %1 gespeichert, aber auf diesem Schreibtisch ließ es sich nicht als Hintergrundbild festlegen; die Installation von feh würde helfen.</translation>
    </message>
    <message>
        <source>The documents folder is not known.</source>
        <translation>Der Dokumentenordner ist nicht bekannt.</translation>
    </message>
    <message>
        <source>Cannot create the folder %1.</source>
        <translation>Der Ordner %1 kann nicht angelegt werden.</translation>
    </message>
</context>
<context>
    <name>WatermarkColors</name>
    <message>
        <source>Black</source>
        <translation>Schwarz</translation>
    </message>
    <message>
        <source>Maroon</source>
        <translation>Kastanienbraun</translation>
    </message>
    <message>
        <source>Green</source>
        <translation>Grün</translation>
    </message>
    <message>
        <source>Olive</source>
        <translation>Oliv</translation>
    </message>
    <message>
        <source>Navy</source>
        <translation>Marineblau</translation>
    </message>
    <message>
        <source>Purple</source>
        <translation>Purpur</translation>
    </message>
    <message>
        <source>Teal</source>
        <translation>Blaugrün</translation>
    </message>
    <message>
        <source>Gray</source>
        <translation>Grau</translation>
    </message>
    <message>
        <source>Silver</source>
        <translation>Silber</translation>
    </message>
    <message>
        <source>Red</source>
        <translation>Rot</translation>
    </message>
    <message>
        <source>Lime</source>
        <translation>Hellgrün</translation>
    </message>
    <message>
        <source>Yellow</source>
        <translation>Gelb</translation>
    </message>
    <message>
        <source>Blue</source>
        <translation>Blau</translation>
    </message>
    <message>
        <source>Fuchsia</source>
        <translation>Fuchsia</translation>
    </message>
    <message>
        <source>Aqua</source>
        <translation>Türkis</translation>
    </message>
    <message>
        <source>White</source>
        <translation>Weiß</translation>
    </message>
    <message>
        <source>Money Green</source>
        <translation>Mintgrün</translation>
    </message>
    <message>
        <source>Sky Blue</source>
        <translation>Himmelblau</translation>
    </message>
    <message>
        <source>Cream</source>
        <translation>Creme</translation>
    </message>
    <message>
        <source>Medium Gray</source>
        <translation>Mittelgrau</translation>
    </message>
</context>
<context>
    <name>main</name>
    <message>
        <source>Kinoclip needs a graphical desktop, and no display was found (neither DISPLAY nor WAYLAND_DISPLAY is set).</source>
        <translation>Kinoclip braucht eine grafische Arbeitsumgebung, und es wurde keine Anzeige gefunden (weder DISPLAY noch WAYLAND_DISPLAY ist gesetzt).</translation>
    </message>
</context>
</TS>
